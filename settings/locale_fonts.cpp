#include "locale_fonts.h"

#include <QFont>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

#include <utility>
#include <vector>

#include "core/machine_locale.h"
#include "platform/graph_view.h"
#include "settings/locale_forms.h"

namespace settings {
namespace {

// Qt classes and the control type names they stand for. A class not listed
// here goes by the nearest listed class it derives from.
constexpr std::pair<const char*, const char*> kTypeNames[] = {
    {"QLabel", "Label"},          {"QLineEdit", "TextBox"},      {"QPlainTextEdit", "TextBox"},
    {"QTextEdit", "RichTextBox"}, {"QListView", "ListBox"},      {"QComboBox", "ComboBox"},
    {"QGroupBox", "Frame"},       {"QStatusBar", "StatusBar"},   {"QMenuBar", "Menu"},
    {"QMenu", "Menu"},            {"QPushButton", "SSCommand"},  {"QToolButton", "SSCommand"},
    {"QCheckBox", "SSCheck"},     {"QRadioButton", "SSOption"},  {"QTabWidget", "SSActiveTabs"},
    {"QTreeView", "SSTree"},      {"QTableView", "PVListBox"},   {"QTimeEdit", "PVTime"},
    {"QDateEdit", "PVDate2"},
};

// Controls whose one font is set to the Japanese name, size and character set.
const QStringList kPlainFontTypes = {"richtextbox", "frame",    "textbox",  "listbox",   "combobox",
                                     "label",       "statusbar", "ssribbon", "ssoption",  "sspanel",
                                     "sstree",      "pvlistbox", "sscommand", "sscheck", "pvtime",
                                     "pvdate2"};
// Controls that hold other controls.
const QStringList kContainerTypes = {"frame", "sspanel", "ssactivetabs"};

enum class Handling { Font, Tabs, Printer, Graph, SummaryGraph, Menu, None };

Handling HandlingOf(const QString& typeName) {
  const QString type = typeName.toLower();
  if (kPlainFontTypes.contains(type)) return Handling::Font;
  if (type == "ssactivetabs") return Handling::Tabs;
  if (type == "vsprinter") return Handling::Printer;
  if (type == "pegoa") return Handling::SummaryGraph;
  if (type == "pesgoa" || type == "pesgo") return Handling::Graph;
  if (type == "menu") return Handling::Menu;
  return Handling::None;
}

void SetJapaneseFont(QWidget& widget) {
  QFont font = widget.font();
  font.setFamily(JapaneseFontName());
  font.setPointSize(kJapaneseFontSize);
  widget.setFont(font);
  widget.setProperty("Charset", kCharsetShiftJis);
}

// A named font object of a control other than its own font, where the
// control has one.
void SetJapaneseFontProperty(QObject& control, const char* name) {
  const QVariant value = control.property(name);
  if (!value.canConvert<QFont>() || !value.isValid()) return;
  QFont font = value.value<QFont>();
  font.setFamily(JapaneseFontName());
  font.setPointSize(kJapaneseFontSize);
  control.setProperty(name, font);
}

// The graph a control stands for: the graph a graph view shows, else the
// control itself.
QObject& GraphOf(QWidget& control) {
  if (auto* view = dynamic_cast<platform::graph::GraphView*>(&control); view && view->graph()) return *view->graph();
  return control;
}

void SetGraphFonts(QObject& graph, bool withTable) {
  const QString japanese = JapaneseFontName();
  for (const char* name : {"LabelFont", "MainTitleFont", "SubTitleFont"}) graph.setProperty(name, japanese);
  if (withTable) graph.setProperty("TableFont", japanese);
  graph.setProperty("CharacterSet", kCharsetShiftJis);
  // Dates on a date axis as the locale writes them, like the printed report.
  graph.setProperty("DateForm", LocaleShortDateForm());
}

// Every attribute of the font set explicitly, so that it no longer follows
// its parent's font.
void PinFont(QWidget& widget) {
  QFont font = widget.font();
  font.setFamily(font.family());
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF());
  font.setWeight(font.weight());
  font.setItalic(font.italic());
  widget.setFont(font);
}

struct Control {
  QWidget* widget;
  Handling handling;
};

// The controls on a window: its child widgets, and the children of the
// controls that hold others, down to the controls that hold none. Parts of
// a control (a combo box's list, a tab bar's buttons) follow its font.
void CollectControls(QWidget& parent, std::vector<Control>& out) {
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    const QString type = ControlTypeName(*widget);
    const Handling handling = HandlingOf(type);
    out.push_back({widget, handling});
    const bool container = type.isEmpty() || kContainerTypes.contains(type.toLower());
    if (container) CollectControls(*widget, out);
  }
}

}  // namespace

QString JapaneseFontName() {
  // Full-width M and S, a blank, then the katakana for "Gothic".
  static const char16_t kName[] = {0xFF2D, 0xFF33, 0x0020, 0x30B4, 0x30B7, 0x30C3, 0x30AF, 0};
  return QString::fromUtf16(kName);
}

void InstallFontSubstitutions() {
  QFont::insertSubstitutions(JapaneseFontName(), {"Noto Sans CJK JP"});
  QFont::insertSubstitutions("MS Gothic", {"Noto Sans CJK JP"});
  for (const char* sans : {"Arial", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Verdana"}) {
    QFont::insertSubstitutions(sans, {"Liberation Sans"});
  }
  QFont::insertSubstitutions("Times New Roman", {"Liberation Serif"});
  QFont::insertSubstitutions("Courier New", {"Liberation Mono"});
}

QString ControlTypeName(const QObject& control) {
  const QVariant explicitType = control.property("controlType");
  if (explicitType.isValid() && !explicitType.toString().isEmpty()) return explicitType.toString();
  // A graph on a window is the view that shows it.
  if (const auto* view = dynamic_cast<const platform::graph::GraphView*>(&control); view && view->graph()) {
    return view->graph()->ControlType();
  }
  for (const QMetaObject* meta = control.metaObject(); meta; meta = meta->superClass()) {
    for (const auto& [qtClass, typeName] : kTypeNames) {
      if (qstrcmp(meta->className(), qtClass) == 0) return QString::fromLatin1(typeName);
    }
  }
  return {};
}

}  // namespace settings

std::int32_t GetLCID() { return core::MachineLCID(); }

QString LocaleFontName(const QString& fontName) {
  return GetLCID() == settings::kJapaneseLcid ? settings::JapaneseFontName() : fontName;
}

std::int32_t LocaleCharset() {
  return GetLCID() == settings::kJapaneseLcid ? settings::kCharsetShiftJis : settings::kCharsetDefault;
}

void ApplyLocaleFonts(QWidget& window) {
  using namespace settings;
  if (GetLCID() != kJapaneseLcid) return;
  InstallFontSubstitutions();

  std::vector<Control> controls;
  CollectControls(window, controls);
  // Controls that are left alone keep the font they show now, although the
  // window's font changes under them.
  for (const auto& control : controls) {
    const bool leftAlone = control.handling == Handling::Menu ||
                           (control.handling == Handling::None && control.widget->findChildren<QWidget*>().isEmpty());
    if (leftAlone) PinFont(*control.widget);
  }
  // The main window has no font of its own.
  if (window.objectName().compare(QStringLiteral("frmMain"), Qt::CaseInsensitive) != 0) SetJapaneseFont(window);

  for (const auto& control : controls) {
    QWidget& widget = *control.widget;
    switch (control.handling) {
      case Handling::Font: SetJapaneseFont(widget); break;
      case Handling::Tabs:
        SetJapaneseFont(widget);
        SetJapaneseFontProperty(widget, "FontSelectedTab");
        SetJapaneseFontProperty(widget, "HotTrackingFont");
        break;
      case Handling::Printer:
        SetJapaneseFont(widget);
        SetJapaneseFontProperty(widget, "HdrFont");
        break;
      case Handling::SummaryGraph: SetGraphFonts(GraphOf(widget), true); break;
      case Handling::Graph: SetGraphFonts(GraphOf(widget), false); break;
      case Handling::Menu:
      case Handling::None: break;
    }
  }
}

void ApplyLocaleGraphFonts(QObject& graph) {
  if (GetLCID() != settings::kJapaneseLcid) return;
  const QString type = settings::ControlTypeName(graph).toLower();
  if (type == "pesgo" || type == "pego" || type == "pepco") {
    settings::InstallFontSubstitutions();
    settings::SetGraphFonts(graph, false);
  }
}
