/*
 * A dialog that shows one row per interface: its log file name, and editable boxes for its display
 * name and one or two port labels. It writes the trimmed texts back into the caller's vector only
 * once every check passes. The constructor builds the rows in the vector's order and fills them
 * through the reset handler, so `rows_` and `interfaces_` share indexes, and the vector, held by
 * reference, must outlive the dialog. OK runs `Refusal` and then either focuses the first
 * offending box or copies the texts and accepts; Cancel rejects and leaves the vector as it was.
 */
#include "frm_if_user_labels.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <array>

#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"

namespace ireport {
namespace {

// Plain text, so a file name holding markup characters shows as it is.
QLabel* Text(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

FrmIfUserLabels::FrmIfUserLabels(std::vector<core::ReportInterface>& interfaces, QWidget* parent)
    : QDialog(parent), interfaces_(interfaces) {
  setObjectName("frmIfUserLabels");
  setWindowTitle(GetUIString(101));
  auto* title = Text(QStringLiteral("Enter Interface Names"));
  title->setObjectName("lblTitle");
  QFont font = title->font();
  font.setBold(true);
  font.setPointSize(14);
  title->setFont(font);
  auto* grid = new QGridLayout;
  const char* heads[] = {"Log File", "Interface", "Port 1", "Port 2"};
  for (int c = 0; c < 4; ++c) grid->addWidget(Text(QString::fromLatin1(heads[c])), 0, c);
  for (std::size_t i = 0; i < interfaces_.size(); ++i) {
    Row row;
    row.file = Text({});
    row.name = new QLineEdit;
    row.port1 = new QLineEdit;
    row.port2 = new QLineEdit;
    row.name->setObjectName(QStringLiteral("txtIf%1").arg(i));
    // A one-direction interface hides its second port box; that box is then never filled, checked
    // or saved.
    row.port2->setVisible(interfaces_[i].DirectionCount == 2);
    // Grid row 0 holds the headings, so interface i sits on row i + 1.
    const int r = static_cast<int>(i) + 1;
    grid->addWidget(row.file, r, 0);
    grid->addWidget(row.name, r, 1);
    grid->addWidget(row.port1, r, 2);
    grid->addWidget(row.port2, r, 3);
    rows_.push_back(row);
  }
  auto* ok = new QPushButton(GetUIString(300));
  auto* cancel = new QPushButton(GetUIString(301));
  auto* reset = new QPushButton(GetUIString(303));
  ok->setObjectName("cmdOK");
  cancel->setObjectName("cmdCancel");
  reset->setObjectName("cmdReset");
  connect(ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(reset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(reset);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, reset);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  ApplyLocaleFonts(*this);
  // Filling through the reset handler makes the first view and Reset show the same thing: the
  // texts the vector holds now.
  cmdReset_Click();
}

void FrmIfUserLabels::cmdReset_Click() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const core::ReportInterface& iface = interfaces_[i];
    rows_[i].file->setText(iface.FileName);
    rows_[i].name->setText(iface.DisplayName);
    rows_[i].port1->setText(iface.DirectionLabel1);
    if (iface.DirectionCount == 2) rows_[i].port2->setText(iface.DirectionLabel2);
  }
}

// Why the texts cannot be taken, and the box to mend; empty when they can.
// Names key the charts and series, and direction labels tell two series of
// one interface apart: none may be empty, and none may repeat.
std::pair<QString, QLineEdit*> FrmIfUserLabels::Refusal() const {
  // Names are compared after trimming and with case, so " eth0" and "eth0 " clash but "Eth0" and
  // "eth0" do not; rows are checked in order and the first failure wins.
  QSet<QString> names;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    const QString name = row.name->text().trimmed();
    if (name.isEmpty()) return {QStringLiteral("Every interface needs a name."), row.name};
    if (names.contains(name)) {
      return {QStringLiteral("\"%1\" names two interfaces; each needs its own name.").arg(name), row.name};
    }
    names.insert(name);
    const bool two = interfaces_[i].DirectionCount == 2;
    // The null slot stands for the hidden box, so the loop checks only port 1 of a one-direction
    // interface.
    const std::array<QLineEdit*, 2> ports{row.port1, two ? row.port2 : nullptr};
    for (QLineEdit* port : ports) {
      if (port && port->text().trimmed().isEmpty()) {
        return {QStringLiteral("Every port of \"%1\" needs a label.").arg(name), port};
      }
    }
    // Compared after trimming, as they will be stored; the second box takes the focus.
    if (two && row.port1->text().trimmed() == row.port2->text().trimmed()) {
      return {QStringLiteral("The two ports of \"%1\" need different labels.").arg(name), row.port2};
    }
  }
  return {};
}

void FrmIfUserLabels::cmdOK_Click() {
  // Every refusal carries its box, so a null box means the texts are taken.
  if (const auto [reason, box] = Refusal(); box) {
    platform::ui::MsgBox(reason, platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
    box->setFocus();
    return;
  }
  // Nothing is written until all rows pass, so a refused OK leaves the vector unchanged.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    core::ReportInterface& iface = interfaces_[i];
    iface.DisplayName = rows_[i].name->text().trimmed();
    iface.DirectionLabel1 = rows_[i].port1->text().trimmed();
    if (iface.DirectionCount == 2) iface.DirectionLabel2 = rows_[i].port2->text().trimmed();
  }
  accept();
}

void DialogInterfaceNamer::NameInterfaces(std::vector<core::ReportInterface>& interfaces) {
  // An arrow over any wait cursor for as long as the dialog runs; the restore pops it again.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  FrmIfUserLabels dialog(interfaces, parent_);
  platform::ui::Current().RunModal(dialog);
  QApplication::restoreOverrideCursor();
}

}  // namespace ireport
