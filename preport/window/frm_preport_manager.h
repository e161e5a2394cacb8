// frmPReportManager: the report manager, a modeless window in which the
// person reviews the printed report before it is previewed, printed or saved
// as PDF. One tile per element (thumbnail, caption, note button), one row of
// tiles per section; a rich-text note per element, a preface and a summary;
// the choice of the report layout and its Config dialog.
//
// The window is the report's only store of the note, preface and summary
// texts: they live as long as it does. Loading it starts an empty report,
// and destroying it empties the report.
//
// Positions are kept in twips (1440 to the inch) and the widgets placed at
// 15 twips to the pixel.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/rich_text_box.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;

namespace preport {

inline constexpr int kTwipsPerPixel = 15;

// Where the tile of element `element` of section `section` (both 1-based)
// stands in the viewport, in twips.
struct TilePlacement {
  QRect thumbnail;
  QRect caption;
  QRect button;
};
TilePlacement PlaceTile(std::int32_t section, std::int32_t element);

// A thumbnail: the picture fitted in, inside a coloured mark.
class PVPicture final : public QWidget {
 public:
  explicit PVPicture(QWidget* parent = nullptr);
  void SetPictureFile(const QString& path);
  void SetMark(const QColor& colour);
  const QColor& Mark() const { return mark_; }
  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString file_;
  QPixmap pixmap_;
  QColor mark_;
};

class FrmPReportManager final : public QWidget, public ReportManager {
 public:
  // Loads the window hidden and starts an empty report.
  explicit FrmPReportManager(QWidget* parent = nullptr);
  // Unloading the manager in force empties the report; one set aside leaves it alone.
  ~FrmPReportManager() override;
  FrmPReportManager(const FrmPReportManager&) = delete;
  FrmPReportManager& operator=(const FrmPReportManager&) = delete;

  // --- The printed report's calls.
  void AddPRElement(std::int32_t section, std::int32_t element) override;
  QString GetUserImageFromFile() override;
  doc::RichText Note(std::int32_t tile) const override;
  doc::RichText PrefaceSummary(std::int16_t type) const override;

  void ClearPRElements();
  void ClearPReport();
  void FillLayoutProfileList();
  // A choice of entry `entry` of the layout list (0: the built-in layout).
  void SelectPReportLayout(int entry);
  // What every activation of the window does.
  void Form_Activate() { FillLayoutProfileList(); }
  // True when the report holds an element or any text.
  bool HasContent() const;

  // --- The commands, as the buttons run them.
  void cmdPrintPreview_Click();
  void cmdPrint_Click();
  void cmdPDF_Click();
  void cmdConfig_Click();
  void cmdPreSum_Click(int k);
  void cmdCancel_Click() { hide(); }
  void cmdTile_Click(std::int32_t tile);
  void PVPicture1_Click(std::int32_t tile);
  void cmdOpenRTF_Click();
  void cmdSaveRTF_Click();
  void cmdClearRTF_Click();
  void cmdEditComplete_Click();

  // --- What tests read.
  std::int32_t TileCount() const { return static_cast<std::int32_t>(tiles_.size()); }
  const TilePlacement& TileTwips(std::int32_t tile) const { return Tile(tile).where; }
  PVPicture* PVPicture1(std::int32_t tile) const { return Tile(tile).picture.get(); }
  QLabel* lblTile(std::int32_t tile) const { return Tile(tile).caption.get(); }
  QPushButton* cmdTile(std::int32_t tile) const { return Tile(tile).button.get(); }
  doc::RichTextBox* txtTile(std::int32_t tile) const { return Tile(tile).note.get(); }
  doc::RichTextBox* txtRTF(int k) const { return rtf_.at(static_cast<std::size_t>(k - 1)); }
  QComboBox* comboLayoutProfile() const { return comboLayout_; }
  // The viewport's scrollable extent, in twips.
  QSize ScrollExtent() const { return extent_; }
  // 1000 while a text is open, 0 otherwise (twips).
  int TextPaneHeight() const { return textPaneHeight_; }
  QSplitter* SSSplitter1() const { return splitter_; }
  // Above the open text: which text it is.
  QLabel* lblEditing() const { return lblEditing_; }
  int EditType() const { return mnEditType; }
  std::int32_t EditTile() const { return mnEditTile; }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct TileWidgets {
    std::unique_ptr<PVPicture> picture;
    std::unique_ptr<QLabel> caption;
    std::unique_ptr<QPushButton> button;
    std::unique_ptr<doc::RichTextBox> note;
    TilePlacement where;
  };

  const TileWidgets& Tile(std::int32_t tile) const { return tiles_.at(static_cast<std::size_t>(tile - 1)); }
  void CreateTile();
  void HideTile(TileWidgets& tile);
  // The thumbnail's mark and the tooltip that says what it means.
  static void MarkTile(TileWidgets& tile, bool included);
  // The element of a tile; nullptr when the tile maps do not name one.
  PReportElement* ElementOfTile(std::int32_t tile) const;
  doc::RichTextBox* OpenText() const;
  void ShowText(doc::RichTextBox* box);
  void SayWhyInsertRefused(doc::RichTextBox& box);
  // A key refused at a limit names the limit in a tip by the caret, once
  // for a key held or typed on at it (text 2650).
  static void SayWhyKeyRefused(doc::RichTextBox& box);
  // After a dialog opened from here closes, the keys come back to this
  // window and to `box` (to the widget that had the focus when null),
  // wherever the window system put the focus when the dialog went.
  void TakeFocusBack(QWidget* box);
  // Opens the text pane at the height it was left at (the first time, at
  // FirstTextPaneHeight), or closes it, keeping its height.
  void SetTextPane(bool open);
  // Takes the open pane's height as the one it is left at.
  void NoteTextPaneHeight();
  // ... and keeps that height for the next run, where it changed.
  void KeepTextPaneHeight();
  // Some lines of the open text, and a third of `room`, the tiles' and the
  // text's together (pixels).
  int FirstTextPaneHeight(int room) const;
  void RefreshScrollRange();
  // Takes the open note as it stands now, leaving it open.
  void CommitOpenNote();
  // A note's HasNote and button text from its box.
  void CommitNote(std::int32_t tile);
  void Build(Output output);
  // Clears the status bar while it still says what this report's output
  // said (a PDF written, the report printed, an AutoReport's closing word).
  void UnsayOutput() const;

  int mnEditType = 0;
  std::int32_t mnEditTile = 0;
  int textPaneHeight_ = 0;
  int textPaneLeftAt_ = 0;  // the pane's height when last closed (pixels); 0 before
  int textPaneKept_ = 0;    // the height the user's hive holds
  QSize extent_{0, 0};
  std::vector<TileWidgets> tiles_;
  std::vector<doc::RichTextBox*> rtf_;
  std::vector<QPushButton*> textButtons_;
  QSplitter* splitter_ = nullptr;
  QScrollArea* viewport_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* textPane_ = nullptr;
  QWidget* textBoxes_ = nullptr;
  QLabel* lblEditing_ = nullptr;
  QComboBox* comboLayout_ = nullptr;
  // The status bar's text about this report's last output; empty for none.
  QString saidOfOutput_;
};

}  // namespace preport
