// The contract of the window controls: changing a value from code runs the
// same handlers, in the same order, as a person's click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextLayout>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "platform/controls_panel.h"
#include "platform/controls_tabs.h"
#include "platform/controls_tree.h"
#include "support/needed_fonts.h"
#include "support/qt_app.h"

namespace {

using namespace platform::controls;
using Log = std::vector<std::string>;

using testing_support::App;

std::string Str(const QString& text) { return text.toStdString(); }

// A form with one control of each kind, every handler writing to one log.
struct Form {
  // App() runs in the first member's initializer, so the QApplication exists before window and the
  // controls are built. Moving this member below window would break that order.
  QApplication& app = App();
  // Every control is a child of window, so destroying the Form destroys them all.
  QWidget window;
  // Every handler in the form appends to this one log, so the tests can compare the order of
  // calls.
  Log log;
  // Holds only a and b; c and push stay outside any group.
  RibbonGroup group;
  RibbonButton* a;
  RibbonButton* b;
  RibbonButton* c;       // alone
  RibbonButton* push;    // a ribbon used as a push button: releases itself
  ListBox* list;
  PushButton* command;
  CheckBox* check;
  // Added to optionGroup with indices 0, 1 and 2.
  OptionButton* options[3];
  OptionGroup optionGroup;
  TabControl* tabs;
  TreeView* tree;

  Form() {
    auto* layout = new QVBoxLayout(&window);
    auto addRibbon = [&](const char* name) {
      auto* button = new RibbonButton(QString::fromLatin1(name), &window);
      layout->addWidget(button);
      // Logs name and value, for example "A=-1" when pressed and "A=0" when released. name points
      // to a string literal, so capturing the pointer is enough.
      button->setClickHandler([this, button, name] { log.push_back(std::string(name) + "=" + std::to_string(button->value())); });
      return button;
    };
    a = addRibbon("A");
    b = addRibbon("B");
    c = addRibbon("C");
    push = addRibbon("P");
    group.add(*a);
    group.add(*b);
    // Replaces the handler set in addRibbon. Setting the value from inside the handler re-enters
    // it, so a press logs "P=-1" and then "P=0".
    push->setClickHandler([this] {
      log.push_back("P=" + std::to_string(push->value()));
      if (push->isPressed()) push->setValue(RibbonButton::kReleased);
    });

    list = new ListBox(&window);
    layout->addWidget(list);
    for (const char* item : {"zero", "one", "two"}) list->addItem(QString::fromLatin1(item));
    // Logs the index and the text, for example "list 1 one".
    list->setClickHandler([this] { log.push_back("list " + std::to_string(list->selectedIndex()) + " " + Str(list->text())); });

    command = new PushButton("Go", &window);
    layout->addWidget(command);
    command->setClickHandler([this] { log.push_back("command"); });
    check = new CheckBox("Box", &window);
    layout->addWidget(check);
    check->setClickHandler([this] { log.push_back(std::string("check ") + (check->value() ? "on" : "off")); });
    for (int i = 0; i < 3; ++i) {
      options[i] = new OptionButton(QStringLiteral("Option %1").arg(i), &window);
      layout->addWidget(options[i]);
      optionGroup.add(*options[i], i);
    }
    optionGroup.setClickHandler([this](int index) { log.push_back("option " + std::to_string(index)); });

    tabs = new TabControl(&window);
    layout->addWidget(tabs);
    // Keys are kOne, kTwo and kThree. Tab indices count from 1.
    for (const char* caption : {"One", "Two", "Three"}) tabs->addTab(QString::fromLatin1(caption), QStringLiteral("k") + caption);
    tabs->setTabClickHandler([this](Tab& tab) {
      // Logs the clicked tab and the selected tab, which shows whether the selection has already
      // moved when the click handler runs.
      log.push_back("tab click " + std::to_string(tab.index()) + " selected " + std::to_string(tabs->selectedTab()->index()));
    });
    tabs->setTabChangeHandler([this] { log.push_back("tab change selected " + std::to_string(tabs->selectedTab()->index())); });

    tree = new TreeView(&window);
    layout->addWidget(tree);
    // The tree handlers log "node", "edited", "tree down", "tree click" and "tree lost focus".
    // "tree down" carries Qt::MouseButton as a number: 1 for left, 2 for right.
    tree->setNodeClickHandler([this](TreeNode& node) { log.push_back("node " + Str(node.key())); });
    tree->setAfterLabelEditHandler([this](const QString& text) { log.push_back("edited " + Str(text)); });
    tree->setMouseDownHandler([this](Qt::MouseButton pressed) { log.push_back("tree down " + std::to_string(static_cast<int>(pressed))); });
    tree->setClickHandler([this] { log.push_back("tree click"); });
    tree->setLostFocusHandler([this] { log.push_back("tree lost focus"); });
    // Added out of alphabetical order and with mixed case, so the sorting tests can tell adding
    // order from sorted order. Keys are nGamma, nalpha and nBeta.
    for (const char* name : {"Gamma", "alpha", "Beta"}) {
      TreeNode* node = tree->addNode(QStringLiteral("n") + name, QString::fromLatin1(name));
      node->setImage(kImageUnchecked);
    }

    // Shown, so that clicks, key presses and focus reach the controls.
    window.resize(420, 720);
    window.show();
  }

  // Dereferences the inner QTabBar without a check; TabControl must contain one.
  QTabBar& tabBar() const { return *tabs->findChild<QTabBar*>(); }
  QTreeWidget& treeList() const { return *tree->findChild<QTreeWidget*>(); }
  // Finds the first top-level row whose text matches and returns its centre in viewport
  // coordinates. With no match it returns a null point, and Click then aims at the widget's
  // centre.
  QPoint nodePoint(const TreeNode& node) const {
    for (int row = 0; row < treeList().topLevelItemCount(); ++row) {
      QTreeWidgetItem* item = treeList().topLevelItem(row);
      if (item->text(0) == node.text()) return treeList().visualItemRect(item).center();
    }
    return {};
  }
};

// A null point means the centre of the widget. QPoint(0, 0) is null too, so the top-left pixel
// itself can't be targeted.
void Click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
  QTest::mouseClick(&widget, button, Qt::NoModifier, at.isNull() ? widget.rect().center() : at);
}

// Each case is done once by code and once by a person's clicks; both must
// give the same handler calls, in the same order.
struct ContractCase {
  const char* name;
  std::function<void(Form&)> byCode;
  std::function<void(Form&)> byUser;
  Log expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ContractCase& contract, std::ostream* out) { *out << contract.name; }

class ControlContract : public testing::TestWithParam<ContractCase> {};

// Each path gets a fresh Form, so the two logs never mix. Cases whose byUser is nullptr are
// checked from code only.
TEST_P(ControlContract, CodeRunsTheHandlersOfAClick) {
  const ContractCase& contract = GetParam();
  {
    Form form;
    contract.byCode(form);
    EXPECT_EQ(form.log, contract.expected) << "by code";
  }
  if (contract.byUser) {
    Form form;
    contract.byUser(form);
    EXPECT_EQ(form.log, contract.expected) << "by the user";
  }
}

const ContractCase kContractCases[] = {
    {"RibbonPressRunsTheHandlerOnce", [](Form& f) { f.c->setValue(-1); },
     [](Form& f) {
       // One click on the lone ribbon presses it, like setValue(-1).
       Click(*f.c);
     },
     {"C=-1"}},
    {"RibbonSameValueAgainRunsNothing",
     [](Form& f) {
       // Repeating a value runs nothing: four calls log only the two changes.
       f.c->setValue(-1);
       f.c->setValue(-1);
       f.c->setValue(0);
       f.c->setValue(0);
     },
     nullptr, {"C=-1", "C=0"}},
    {"RibbonAnyNonZeroValuePresses", [](Form& f) { f.c->setValue(1); }, nullptr, {"C=-1"}},
    {"RibbonClickedTwiceReleases",
     [](Form& f) {
       f.c->setValue(-1);
       f.c->setValue(0);
     },
     [](Form& f) {
       // Outside a group, a second click releases the ribbon.
       Click(*f.c);
       Click(*f.c);
     },
     {"C=-1", "C=0"}},
    {"GroupReleasesThePressedButtonBeforePressing",
     [](Form& f) {
       // Pressing b releases a first, and a's handler runs before b's: "A=-1", "A=0", "B=-1".
       f.a->setValue(-1);
       f.b->setValue(-1);
     },
     [](Form& f) {
       Click(*f.a);
       Click(*f.b);
     },
     {"A=-1", "A=0", "B=-1"}},
    {"GroupPressedButtonStaysPressedWhenClicked", [](Form& f) { f.a->setValue(-1); },
     [](Form& f) {
       // Clicking the pressed member of a group again runs nothing.
       Click(*f.a);
       Click(*f.a);
     },
     {"A=-1"}},
    {"GroupReleasedFromCodeLeavesNonePressed",
     [](Form& f) {
       f.a->setValue(-1);
       f.a->setValue(0);
       // A release from code leaves the group with no pressed button.
       f.log.push_back(f.group.pressedButton() ? "pressed" : "none");
     },
     nullptr, {"A=-1", "A=0", "none"}},
    {"PushStyleRibbonReleasesItselfInsideItsHandler",
     [](Form& f) {
       // The handler releases the ribbon inside the press, so the value read afterwards is already
       // 0.
       f.push->setValue(-1);
       f.log.push_back("ends " + std::to_string(f.push->value()));
     },
     [](Form& f) {
       Click(*f.push);
       f.log.push_back("ends " + std::to_string(f.push->value()));
     },
     {"P=-1", "P=0", "ends 0"}},
    {"SpaceBarClicksARibbon", [](Form& f) { f.c->setValue(-1); },
     [](Form& f) {
       // Space on the focused ribbon counts as a click.
       f.c->setFocus();
       QTest::keyClick(f.c, Qt::Key_Space);
     },
     {"C=-1"}},
    {"ListIndexFromCodeRunsTheClickHandler", [](Form& f) { f.list->setSelectedIndex(1); },
     [](Form& f) {
       auto* combo = f.list->findChild<QComboBox*>();
       combo->setCurrentIndex(0);  // no handler: not a choice
       // Down moves from index 0 to 1, giving "list 1 one".
       QTest::keyClick(combo, Qt::Key_Down);
     },
     {"list 1 one"}},
    {"ListSameIndexAgainRunsTheHandlerAgain",
     [](Form& f) {
       // Unlike ribbons, the list reruns its handler for the same index.
       f.list->setSelectedIndex(2);
       f.list->setSelectedIndex(2);
     },
     nullptr, {"list 2 two", "list 2 two"}},
    {"ListRefusesAnIndexOutsideTheList",
     [](Form& f) { f.log.push_back(f.list->setSelectedIndex(3) ? "taken" : "refused"); }, nullptr, {"refused"}},
    {"PushButtonClickFromCode", [](Form& f) { f.command->click(); }, [](Form& f) { Click(*f.command); },
     {"command"}},
    {"CheckBoxValueFromCodeRunsTheHandlerOncePerChange",
     [](Form& f) {
       // The second setValue(true) changes nothing and runs nothing.
       f.check->setValue(true);
       f.check->setValue(true);
       f.check->setValue(false);
     },
     [](Form& f) {
       // Clicks near the left edge at half the height.
       Click(*f.check, Qt::LeftButton, QPoint(6, f.check->height() / 2));
       Click(*f.check, Qt::LeftButton, QPoint(6, f.check->height() / 2));
     },
     {"check on", "check off"}},
    {"OptionChosenFromCodeRunsTheHandlerWithItsIndex",
     [](Form& f) {
       // Choosing index 2 again runs nothing: the log is "option 2", "option 0".
       f.optionGroup.setSelectedIndex(2);
       f.optionGroup.setSelectedIndex(2);
       f.optionGroup.setSelectedIndex(0);
     },
     [](Form& f) {
       for (const int chosen : {2, 2, 0}) {
         Click(*f.options[chosen], Qt::LeftButton, QPoint(6, f.options[chosen]->height() / 2));
       }
     },
     {"option 2", "option 0"}},
    {"TabSelectedFromCodeRaisesTabClickThenTabChange",
     [](Form& f) { f.tabs->setSelectedTab(f.tabs->tab("kThree")); },
     [](Form& f) { Click(f.tabBar(), Qt::LeftButton, f.tabBar().tabRect(2).center()); },
     {"tab click 3 selected 3", "tab change selected 3"}},
    {"SelectedTabAgainRaisesNothing",
     [](Form& f) {
       // Tab 1 is already selected as the first tab added, so both calls raise nothing. The user
       // path clicks tabRect(0), which is that same tab.
       f.tabs->setSelectedTab(f.tabs->tab(1));
       f.tabs->setSelectedTab(f.tabs->selectedTab());
     },
     [](Form& f) { Click(f.tabBar(), Qt::LeftButton, f.tabBar().tabRect(0).center()); }, {}},
    {"DisabledTabIsNotClickedButCanBeSelectedFromCode",
     [](Form& f) {
       // A disabled tab still raises both handlers when selected from code.
       f.tabs->tab(2)->setEnabled(false);
       f.tabs->setSelectedTab(f.tabs->tab(2));
     },
     nullptr, {"tab click 2 selected 2", "tab change selected 2"}},
};

// Names each instance after its case, so case names must be valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Controls, ControlContract, testing::ValuesIn(kContractCases),
                         [](const testing::TestParamInfo<ContractCase>& param) { return std::string(param.param.name); });

// ---- ribbons ---------------------------------------------------------------

TEST(RibbonButtonTest, ReleasedHandlerRunsWhileThePressedButtonIsStillUp) {
  Form form;
  form.a->setValue(-1);
  // Replaces a's handler with one that records b's value only when a is released.
  form.a->setClickHandler([&] {
    if (!form.a->isPressed()) form.log.push_back(std::string("B while A releases: ") + std::to_string(form.b->value()));
  });
  form.b->setValue(-1);
  EXPECT_EQ(form.log.back(), "B=-1");
  // The second-to-last entry, the one just before "B=-1".
  EXPECT_EQ(form.log.end()[-2], "B while A releases: 0");
  EXPECT_EQ(form.group.pressedButton(), form.b);
}

TEST(RibbonButtonTest, AReleaseHandlerThatPressesTheNewButtonRunsItOnce) {
  Form form;
  form.a->setValue(-1);
  // a's release presses b from inside the group's own switch. b's handler must still run only
  // once, and a's new handler logs nothing.
  form.a->setClickHandler([&] { form.b->setValue(-1); });
  form.b->setValue(-1);
  EXPECT_EQ(form.log, (Log{"A=-1", "B=-1"}));
}

TEST(RibbonButtonTest, AButtonLeavingItsGroupNoLongerReleasesOthers) {
  Form form;
  RibbonGroup other;
  // Adding b to another group takes it out of form.group, so pressing it leaves a pressed.
  other.add(*form.b);
  form.a->setValue(-1);
  form.b->setValue(-1);
  EXPECT_TRUE(form.a->isPressed());
  EXPECT_TRUE(form.b->isPressed());
}

TEST(RibbonButtonTest, OtherMouseButtonsAreReportedAndDoNotClick) {
  Form form;
  std::vector<int> buttons;
  form.c->setMouseDownHandler([&](Qt::MouseButton button) { buttons.push_back(static_cast<int>(button)); });
  // The right click reaches the mouse-down handler but does not press the ribbon. The left click
  // is reported and presses it.
  Click(*form.c, Qt::RightButton);
  Click(*form.c, Qt::LeftButton);
  EXPECT_EQ(buttons, (std::vector<int>{Qt::RightButton, Qt::LeftButton}));
  EXPECT_EQ(form.log, Log{"C=-1"});
}

TEST(RibbonButtonTest, ToolTipIsPlainText) {
  Form form;
  // The text is kept as given. The shown tooltip is escaped, so the markup and the ampersand
  // appear literally.
  form.c->setToolTipText("<b>A&B</b>");
  EXPECT_EQ(form.c->toolTipText(), "<b>A&B</b>");
  EXPECT_TRUE(form.c->toolTip().contains("&lt;b&gt;A&amp;B"));
}

// ---- lists, option buttons, check boxes -----------------------------------

TEST(ListBoxTest, AddingAndClearingSelectNothingAndRunNothing) {
  Form form;
  EXPECT_EQ(form.list->selectedIndex(), -1);
  EXPECT_EQ(form.list->text(), "");
  // Only this call logs. clear() and addItem() leave the selection at -1 and run no handler.
  form.list->setSelectedIndex(0);
  form.list->clear();
  form.list->addItem("again");
  EXPECT_EQ(form.list->selectedIndex(), -1);
  EXPECT_EQ(form.list->count(), 1);
  EXPECT_EQ(form.log, Log{"list 0 zero"});
}

TEST(ButtonCaptionsTest, AmpersandIsShownAsItStands) {
  Form form;
  form.command->setCaption("Tom & Jerry");
  EXPECT_EQ(form.command->caption(), "Tom & Jerry");
  // text() doubles the ampersand, so Qt shows it instead of taking it as a mnemonic marker.
  EXPECT_EQ(form.command->text(), "Tom && Jerry");
}

// ---- tabs ------------------------------------------------------------------

TEST(TabControlTest, CollectionByIndexAndKey) {
  Form form;
  TabControl& tabs = *form.tabs;
  EXPECT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.tab(2)->caption(), "Two");
  // Indices run from 1 to count(). Index 0, index 4 and an unknown key give nullptr.
  EXPECT_EQ(tabs.tab("kThree")->index(), 3);
  EXPECT_EQ(tabs.tab(0), nullptr);
  EXPECT_EQ(tabs.tab(4), nullptr);
  EXPECT_EQ(tabs.tab("missing"), nullptr);
  // A duplicate key refuses the tab, whether it comes from addTab or from setKey.
  EXPECT_EQ(tabs.addTab("Again", "kTwo"), nullptr) << "keys are unique";
  EXPECT_FALSE(tabs.tab(1)->setKey("kTwo"));
  EXPECT_TRUE(tabs.tab(1)->setKey("kFirst"));
  EXPECT_EQ(tabs.tab("kFirst"), tabs.tab(1));
  EXPECT_EQ(tabs.selectedTab(), tabs.tab(1)) << "the first tab added is selected";
}

TEST(TabControlTest, RemovingByKeyRenumbersAndRaisesNothing) {
  Form form;
  TabControl& tabs = *form.tabs;
  // Selecting kFour logs entries, so the log is cleared before the checks that nothing is raised.
  tabs.addTab("Four", "kFour");
  tabs.setSelectedTab(tabs.tab(3));
  form.log.clear();

  // The key is gone after the first removal, so the second one reports false.
  EXPECT_TRUE(tabs.removeTab("kTwo"));
  EXPECT_FALSE(tabs.removeTab("kTwo"));
  EXPECT_EQ(tabs.count(), 3);
  // The later tabs shift down one index.
  EXPECT_EQ(tabs.tab("kThree")->index(), 2);
  EXPECT_EQ(tabs.tab(3)->key(), "kFour");
  EXPECT_EQ(tabs.selectedTab()->key(), "kThree") << "the selection stays on its tab";

  EXPECT_TRUE(tabs.removeTab("kThree"));  // the selected one: the tab taking its place is selected
  EXPECT_EQ(tabs.selectedTab()->key(), "kFour");
  EXPECT_TRUE(tabs.removeTab(2));  // the last and selected: the new last is selected
  EXPECT_EQ(tabs.selectedTab()->key(), "kOne");
  EXPECT_TRUE(tabs.removeTab(1));
  // Removing the last tab leaves no selection and an empty bar.
  EXPECT_EQ(tabs.selectedTab(), nullptr);
  EXPECT_EQ(form.tabBar().count(), 0);
  EXPECT_TRUE(form.log.empty());
}

TEST(TabControlTest, DisablingTheSelectedTabKeepsItSelected) {
  Form form;
  // The selection stays on tab 1, and the bar's current index (0) does not move.
  form.tabs->tab(1)->setEnabled(false);
  EXPECT_EQ(form.tabs->selectedTab(), form.tabs->tab(1));
  EXPECT_EQ(form.tabBar().currentIndex(), 0);
  form.tabs->tab(3)->setEnabled(false);
  // tabRect(2) is tab 3, which is disabled. The click must select nothing and log nothing.
  Click(form.tabBar(), Qt::LeftButton, form.tabBar().tabRect(2).center());
  EXPECT_EQ(form.tabs->selectedTab(), form.tabs->tab(1)) << "a disabled tab is not clicked";
  EXPECT_TRUE(form.log.empty());
}

// The report window keeps one set of buttons for all groups: the tab-click
// handler fills them from the tab's group, the second notification releases
// the buttons of the group it finds shown. Selecting a tab must leave the
// picks of the group being left alone.
TEST(TabControlTest, SecondNotificationActsOnTheGroupJustShown) {
  Form form;
  std::vector<std::vector<int>> picks = {{-1, 0}, {0, -1}, {0, 0}};
  int shown = 1;
  // The click handler records the tab about to be shown, as the report window does.
  form.tabs->setTabClickHandler([&](Tab& tab) { shown = tab.index(); });
  // Clears every pick of the group found shown. Because the click handler has already moved shown
  // to 3, only group 3, already all zero, is touched.
  form.tabs->setTabChangeHandler([&] {
    for (int& pick : picks[static_cast<std::size_t>(shown - 1)]) pick = 0;
  });
  form.tabs->setSelectedTab(form.tabs->tab(3));
  EXPECT_EQ(picks[0], (std::vector<int>{-1, 0}));
  EXPECT_EQ(picks[1], (std::vector<int>{0, -1}));
}

TEST(TabControlTest, PanelsShowWithTheirTabOverTheClientArea) {
  Form form;
  TabControl& tabs = *form.tabs;
  auto* first = new QLabel("first");
  auto* second = new QLabel("second");
  // setPanel reparents the panel to the control and shows it only while its tab is selected.
  tabs.tab(1)->setPanel(first);
  tabs.tab(2)->setPanel(second);
  EXPECT_EQ(first->parentWidget(), &tabs);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(first->geometry(), tabs.clientArea());

  tabs.setSelectedTab(tabs.tab(2));
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(second->isVisible());

  int layouts = 0;
  // Counts the client-area notifications: one resize must give exactly one.
  tabs.setClientAreaHandler([&] { ++layouts; });
  tabs.resize(tabs.width() + 40, tabs.height() + 30);
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(second->geometry(), tabs.clientArea());
  // The client area starts below the tab bar.
  EXPECT_GT(tabs.clientArea().top(), form.tabBar().geometry().bottom());
}

TEST(TabControlTest, TheControlsCaptionIsALineAboveTheTabs) {
  Form form;
  TabControl& tabs = *form.tabs;
  auto* panel = new QLabel("panel");
  tabs.tab(1)->setPanel(panel);
  const QRect without = tabs.clientArea();
  int layouts = 0;
  tabs.setClientAreaHandler([&] { ++layouts; });
  // A caption takes a line above the tabs. It moves the top of the client area down, keeps its
  // bottom, refits the panel and notifies once.
  tabs.setCaption("Protocols - T1:1");
  EXPECT_EQ(tabs.caption(), "Protocols - T1:1");
  EXPECT_GT(form.tabBar().geometry().top(), 0) << "the tabs move down";
  EXPECT_GT(tabs.clientArea().top(), form.tabBar().geometry().bottom());
  EXPECT_EQ(tabs.clientArea().bottom(), without.bottom());
  EXPECT_EQ(panel->geometry(), tabs.clientArea());
  EXPECT_EQ(layouts, 1);
  // The same caption again changes nothing; an empty one gives the room back.
  tabs.setCaption("Protocols - T1:1");
  // The same caption again runs no layout.
  EXPECT_EQ(layouts, 1);
  // An empty caption gives the line back: the area and the bar's top return to where they were.
  tabs.setCaption({});
  EXPECT_EQ(tabs.clientArea(), without);
  EXPECT_EQ(form.tabBar().geometry().top(), 0);
}

// Buttons laid out on the client area count in the control's size hints: a
// container too small for them scrolls, and never squeezes them below their
// text. Given its size hint, the control shows every button whole.
TEST(TabControlTest, ControlsLaidOutInsideKeepTheirHeight) {
  testing_support::App();
  QScrollArea scroll;
  scroll.setWidgetResizable(true);
  auto* tabs = new TabControl;
  tabs->addTab("Throughput", "1");
  // The grid is the control's own layout: 15 buttons in 3 rows of 5.
  auto* grid = new QGridLayout(tabs);
  std::vector<RibbonButton*> buttons;
  for (int b = 0; b < 15; ++b) {
    buttons.push_back(new RibbonButton(QStringLiteral("Frame Length %1").arg(b)));
    grid->addWidget(buttons.back(), b / 5, b % 5);
  }
  scroll.setWidget(tabs);
  // One text line of the button font. The minimum hint must fit three rows below the top of the
  // client area.
  const int line = QFontMetrics(buttons.front()->font()).height();
  EXPECT_GE(tabs->minimumSizeHint().height(), tabs->clientArea().top() + 3 * line);

  // A height of 60 is too small and must scroll; 400 must fit. In both, every button keeps at
  // least one line of height and stays inside the client area.
  for (const int height : {60, 400}) {
    scroll.resize(900, height);
    scroll.show();
    QApplication::processEvents();
    for (const RibbonButton* b : buttons) {
      EXPECT_GE(b->height(), line) << height;
      EXPECT_TRUE(tabs->clientArea().contains(b->geometry())) << height;
    }
    // The scroll bar has range exactly when the size hint is taller than the viewport.
    EXPECT_EQ(scroll.verticalScrollBar()->maximum() > 0, tabs->sizeHint().height() > scroll.viewport()->height())
        << height;
  }
  // The loop ended at 400, so nothing scrolls.
  EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0) << "all shown at 400";
  scroll.resize(900, 60);
  QApplication::processEvents();
  EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0) << "scrolls at 60";
}

// ---- tree ------------------------------------------------------------------

TEST(TreeViewTest, NodesByIndexAndKeyKeepTheOrderAdded) {
  Form form;
  TreeView& tree = *form.tree;
  // Indices follow the order added: 1 Gamma, 2 alpha, 3 Beta. A duplicate key gives nullptr, and
  // index 4 gives nullptr.
  EXPECT_EQ(tree.count(), 3);
  EXPECT_EQ(tree.node(2)->text(), "alpha");
  EXPECT_EQ(tree.node("nBeta")->index(), 3);
  EXPECT_EQ(tree.addNode("nBeta", "twice"), nullptr);
  EXPECT_EQ(tree.node(4), nullptr);
  // clear() drops the keys and restarts numbering, so re-adding nBeta makes it node 1.
  tree.clear();
  EXPECT_EQ(tree.count(), 0);
  EXPECT_EQ(tree.node("nBeta"), nullptr);
  EXPECT_EQ(tree.addNode("nBeta", "again")->index(), 1);
}

// A row is as high as its letters draw it: a name whose letters fall back
// to a taller font (a Tibetan stack of six letters) gets a row that holds
// the stack whole, below and above, where the first row's height would cut
// it; the rows of other names keep their own height.
TEST(TreeViewTest, ARowIsAsHighAsItsLettersDrawIt) {
  // Needs the Noto Tibetan font installed. Without it the test fails here instead of measuring a
  // substitute.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  const QString letter = QString::fromUtf8("\u0F40");
  QString stack = letter;
  // The base letter followed by the five code points from 0x0F90 up: six letters in one stack.
  for (int i = 0; i < 5; ++i) stack += QChar(0x0F90 + i);
  QWidget window;
  auto* tree = new TreeView(&window);
  // Rows 1 and 3 are plain names, row 2 is the stack and row 4 is the single base letter. All are
  // added with empty keys.
  for (const QString& name : {QString("DLCI 16"), stack, QString("DLCI 18"), letter}) tree->addNode({}, name);
  window.resize(300, 400);
  tree->setGeometry(window.rect());
  window.show();
  const QImage shot = window.grab().toImage();
  auto* list = tree->findChild<QTreeWidget*>();
  ASSERT_NE(list, nullptr);
  // Maps a node's row from viewport to window coordinates, so it can index into shot.
  const auto row = [&](int node) {
    return list->visualItemRect(list->topLevelItem(node - 1)).translated(list->viewport()->mapTo(&window, QPoint()));
  };
  // The first and last lines of ink inside a row (-1: none).
  struct Ink {
    int top = -1, bottom = -1;
  };
  // Scans the row from top to bottom and stops each line at its first pixel darker than grey 128.
  // It returns the first and last lines holding ink.
  const auto ink = [&](int node) {
    const QRect r = row(node);
    Ink found;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        if (qGray(shot.pixel(x, y)) < 128) {
          if (found.top < 0) found.top = y;
          found.bottom = y;
          break;
        }
      }
    }
    return found;
  };
  // Measures the height of one laid-out line of the stack in the list's font.
  QTextLayout layout(stack, list->font());
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  // The stack's row must be at least that height, while row 3 keeps row 1's height.
  EXPECT_GE(row(2).height(), line.height()) << "the stack's row is lower than its letters";
  EXPECT_EQ(row(3).height(), row(1).height());
  const Ink stacked = ink(2);
  const Ink alone = ink(4);
  ASSERT_GE(stacked.top, 0);
  ASSERT_GE(alone.top, 0);
  // The ink must stay strictly inside the row and be more than twice as tall as the lone letter's
  // ink, or the stack was clipped.
  EXPECT_GT(stacked.top, row(2).top()) << "the stack is cut at the top";
  EXPECT_LT(stacked.bottom, row(2).bottom()) << "the stack is cut at the bottom";
  EXPECT_GT(stacked.bottom - stacked.top, 2 * (alone.bottom - alone.top)) << "the stack is not drawn whole";
}

TEST(TreeViewTest, LeftClickOnANodeRaisesDownNodeClickAndClick) {
  Form form;
  // The expected order is mouse-down (1 = left), node click, then click. The node also becomes
  // selected.
  Click(*form.treeList().viewport(), Qt::LeftButton, form.nodePoint(*form.tree->node("nBeta")));
  EXPECT_EQ(form.log, (Log{"tree down 1", "node nBeta", "tree click"}));
  EXPECT_EQ(form.tree->selectedNode(), form.tree->node("nBeta"));
}

TEST(TreeViewTest, ImageNameShowsAsACheckState) {
  Form form;
  TreeNode& node = *form.tree->node(1);
  QTreeWidgetItem& row = *form.treeList().topLevelItem(0);
  EXPECT_EQ(row.checkState(0), Qt::Unchecked);
  // The image name maps to a check state: kImageChecked shows as Qt::Checked.
  node.setImage(kImageChecked);
  EXPECT_EQ(node.image(), "CHECKED");
  EXPECT_EQ(row.checkState(0), Qt::Checked);
  // A click toggles nothing by itself: the window flips the image.
  Click(*form.treeList().viewport(), Qt::LeftButton, form.nodePoint(node));
  EXPECT_EQ(row.checkState(0), Qt::Checked);
}

TEST(TreeViewTest, SortingOrdersTheViewAndSwitchingOffKeepsIt) {
  Form form;
  TreeView& tree = *form.tree;
  auto shown = [&] {
    std::vector<std::string> keys;
    for (const TreeNode* node : tree.shownOrder()) keys.push_back(Str(node->key()));
    return keys;
  };
  const std::vector<std::string> byAdding = {"nGamma", "nalpha", "nBeta"};
  EXPECT_EQ(shown(), byAdding);

  // The throughput order of the window: a prefix sorts, then the names return.
  const int positions[] = {1, 3, 2};
  // Stores each name in secondText, stores its position in value and prefixes its text with 10000
  // + position. This gives 10001Gamma, 10003alpha and 10002Beta.
  for (int i = 1; i <= 3; ++i) {
    tree.node(i)->setSecondText(tree.node(i)->text());
    tree.node(i)->setValue(positions[i - 1]);
    tree.node(i)->setText(QString::number(positions[i - 1] + 10000) + tree.node(i)->text());
  }
  // Sorting on the prefixed text gives Gamma, Beta, alpha. The names are then restored, and
  // turning sorting off keeps that shown order.
  tree.setSorted(true);
  for (int i = 1; i <= 3; ++i) tree.node(i)->setText(tree.node(i)->secondText());
  tree.setSorted(false);
  EXPECT_EQ(shown(), (std::vector<std::string>{"nGamma", "nBeta", "nalpha"}));
  // Node numbers keep the order added, whatever the shown order.
  EXPECT_EQ(tree.node(2)->key(), "nalpha") << "node numbers keep the order added";

  // Sorting ignores case: alpha, Beta, Gamma.
  tree.setSorted(true);  // ignoring case
  EXPECT_EQ(shown(), (std::vector<std::string>{"nalpha", "nBeta", "nGamma"}));
  // While sorted, the new node goes into its sorted place, but renaming Gamma to Aardvark does not
  // move it.
  tree.addNode("nDelta", "delta");
  tree.node("nGamma")->setText("Aardvark");
  EXPECT_EQ(shown(), (std::vector<std::string>{"nalpha", "nBeta", "nDelta", "nGamma"}));
  // Sorting again re-sorts by the current texts, so Aardvark (nGamma) comes first.
  tree.setSorted(true);
  EXPECT_EQ(shown(), (std::vector<std::string>{"nGamma", "nalpha", "nBeta", "nDelta"}));
  tree.setSorted(false);
  // With sorting off, a new node goes to the end.
  tree.addNode("nAa", "Aa");
  EXPECT_EQ(shown().back(), "nAa");
}

TEST(TreeViewTest, LabelEditEndedFromCodeSetsTheTextAndNotifiesOnce) {
  Form form;
  TreeView& tree = *form.tree;
  // With no node selected, startLabelEdit does nothing.
  tree.startLabelEdit();
  EXPECT_FALSE(tree.isEditingLabel()) << "no node is selected";

  tree.setSelectedNode(tree.node("nalpha"));
  tree.startLabelEdit();
  ASSERT_TRUE(tree.isEditingLabel());
  auto* editor = tree.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "alpha");
  editor->setText("renamed");
  tree.endLabelEdit();
  // The second endLabelEdit finds no edit open. The log shows a single "edited renamed".
  tree.endLabelEdit();
  EXPECT_FALSE(tree.isEditingLabel());
  EXPECT_EQ(tree.node("nalpha")->text(), "renamed");
  EXPECT_EQ(form.log, Log{"edited renamed"});
}

TEST(TreeViewTest, EnterEndsTheEditAndEscapeAbandonsIt) {
  Form form;
  TreeView& tree = *form.tree;
  tree.setSelectedNode(tree.node(1));
  tree.startLabelEdit();
  auto* editor = tree.findChild<QLineEdit*>();
  editor->setText("typed");
  // Escape abandons the edit: no text change and no notification.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(tree.isEditingLabel());
  EXPECT_EQ(tree.node(1)->text(), "Gamma");

  tree.startLabelEdit();
  editor->setText("entered");
  // Return commits the edit and notifies once.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(tree.node(1)->text(), "entered");
  EXPECT_EQ(form.log, Log{"edited entered"});

  tree.startLabelEdit();
  // clear() closes an open edit without notifying, so the log still holds one entry.
  tree.clear();
  EXPECT_FALSE(tree.isEditingLabel());
  EXPECT_EQ(form.log.size(), 1u) << "clearing abandons the edit";
}

TEST(TreeViewTest, MouseButtonsSelectTheNodeAndOnlyTheLeftOneClicks) {
  Form form;
  TreeView& tree = *form.tree;
  QWidget& viewport = *form.treeList().viewport();
  // A right press selects the node and logs "tree down 2", but raises no node click or click.
  Click(viewport, Qt::RightButton, form.nodePoint(*tree.node("nGamma")));
  EXPECT_EQ(form.log, Log{"tree down 2"});
  EXPECT_EQ(tree.selectedNode(), tree.node("nGamma"));

  form.log.clear();
  // A left click below the nodes logs mouse-down and click, but no node click.
  Click(viewport, Qt::LeftButton, QPoint(viewport.width() / 2, viewport.height() - 3));
  EXPECT_EQ(form.log, (Log{"tree down 1", "tree click"})) << "beside the nodes";
}

TEST(TreeViewTest, AMouseStartedEditEndsOnAPressElsewhere) {
  Form form;
  TreeView& tree = *form.tree;
  // The window's way: a right press starts the edit of the node under it.
  tree.setMouseDownHandler([&](Qt::MouseButton button) {
    if (button == Qt::RightButton) tree.startLabelEdit();
  });
  QWidget& viewport = *form.treeList().viewport();
  Click(viewport, Qt::RightButton, form.nodePoint(*tree.node("nBeta")));
  ASSERT_TRUE(tree.isEditingLabel());
  tree.findChild<QLineEdit*>()->setText("Beta 2");
  // A left press on another node commits the edit first. The log shows "edited" before the node
  // click.
  Click(viewport, Qt::LeftButton, form.nodePoint(*tree.node("nGamma")));
  EXPECT_EQ(tree.node("nBeta")->text(), "Beta 2");
  EXPECT_EQ(form.log, (Log{"edited Beta 2", "node nGamma", "tree click"}));
}

TEST(TreeViewTest, LostFocusOnlyWhenTheFocusLeavesViewAndEditor) {
  Form form;
  TreeView& tree = *form.tree;
  // The window must be active for focus changes to reach the controls.
  QApplication::setActiveWindow(&form.window);
  tree.setFocus();
  ASSERT_TRUE(form.treeList().hasFocus());
  tree.setSelectedNode(tree.node(1));
  tree.startLabelEdit();
  // Focus moving from the list into the editor does not count as leaving the tree.
  ASSERT_TRUE(tree.findChild<QLineEdit*>()->hasFocus());
  EXPECT_TRUE(form.log.empty()) << "the editor is part of the view";

  // Focus moving to a ribbon raises lost focus once. The edit stays open.
  form.c->setFocus();
  EXPECT_EQ(form.log, Log{"tree lost focus"});
  EXPECT_TRUE(tree.isEditingLabel()) << "ending the edit is the window's call";
}

// ---- panels ----------------------------------------------------------------

TEST(PanelTest, ResizeRunsTheHandlerOncePerChange) {
  (void)App();
  Panel panel;
  int resized = 0;
  // Checks that the new size is already in place when the handler runs.
  panel.setResizeHandler([&] {
    ++resized;
    EXPECT_EQ(panel.size(), QSize(200, 100));
  });
  panel.resize(200, 100);
  panel.show();
  // Two resizes to the same size and a show must give one call.
  panel.resize(200, 100);
  EXPECT_EQ(resized, 1);
}

// ---- looks -----------------------------------------------------------------

// Renders a small form: pressed and released ribbons in the report window's
// colours, a tab in its own colours beside tabs in the control's. Saved as
// controls_form.png in the working folder (the build folder, under ctest)
// for a person to look at.
TEST(ControlLooksTest, PressedRibbonsAndOwnTabColoursShow) {
  (void)App();
  QWidget window;
  // Clears the style sheet before any colour is set.
  window.setStyleSheet({});
  auto* layout = new QVBoxLayout(&window);
  const QColor pressedBack(2, 98, 158);
  const QColor tabBack(204, 220, 236);
  RibbonGroup group;
  RibbonButton* ribbons[3];
  for (int i = 0; i < 3; ++i) {
    ribbons[i] = new RibbonButton(QStringList{"Trend", "Summary", "Pie"}[i], &window);
    group.add(*ribbons[i]);
    layout->addWidget(ribbons[i]);
    // Paints a pressed ribbon in the report colours. A default QColor sets the colour back for a
    // released one.
    ribbons[i]->setClickHandler([button = ribbons[i], pressedBack] {
      button->setBackColor(button->isPressed() ? pressedBack : QColor());
      button->setTextColor(button->isPressed() ? QColor(Qt::white) : QColor());
    });
  }
  ribbons[0]->setValue(-1);
  // Pressing Summary releases Trend through the group, so Trend's handler clears its colours.
  ribbons[1]->setValue(-1);  // releases Trend

  auto* tabs = new TabControl(&window);
  layout->addWidget(tabs);
  for (const char* caption : {"Throughput", "Errors", "Utilisation"}) tabs->addTab(caption);
  for (int i = 1; i <= 3; ++i) {
    tabs->tab(i)->setBackColor(tabBack);
    tabs->tab(i)->setTextColor(Qt::black);
  }
  // Only the second tab uses its own colours. The others keep the control's colours although
  // theirs are set.
  tabs->tab(2)->setUseOwnBackColor(true);
  tabs->tab(2)->setUseOwnTextColor(true);
  tabs->tab(3)->setEnabled(false);
  tabs->setSelectedTab(tabs->tab(2));

  auto* tree = new TreeView(tabs);
  tree->setGeometry(tabs->clientArea().adjusted(8, 8, -8, -8));
  for (const char* name : {"10.0.0.1 > 10.0.0.2", "Tom & Jerry", "<b>bold</b>"}) {
    tree->addNode({}, name)->setImage(kImageUnchecked);
  }
  tree->node(2)->setImage(kImageChecked);
  window.resize(360, 330);
  window.show();
  // The tree is placed again after show, to follow the client area of the shown control.
  tree->setGeometry(tabs->clientArea().adjusted(8, 8, -8, -8));

  const QImage shot = window.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Saved relative to the working folder.
  shot.save("controls_form.png");

  auto pixel = [&](QWidget* widget, QPoint at) { return shot.pixelColor(widget->mapTo(&window, at)); };
  // Samples 4 pixels in from the left edge at half the height. The pressed ribbon shows
  // pressedBack, and the released one shows the palette's button colour.
  EXPECT_EQ(pixel(ribbons[1], QPoint(4, ribbons[1]->height() / 2)), pressedBack);
  EXPECT_EQ(pixel(ribbons[0], QPoint(4, ribbons[0]->height() / 2)), window.palette().color(QPalette::Button));
  auto* bar = tabs->findChild<QTabBar*>();
  // The bar counts from 0, so tabRect(1) is the second tab, which uses its own background.
  // tabRect(0) is the first tab, which must not show that background.
  const QRect own = bar->tabRect(1);
  EXPECT_EQ(pixel(bar, QPoint(own.left() + 4, own.center().y())), tabBack);
  const QRect control = bar->tabRect(0);
  EXPECT_NE(pixel(bar, QPoint(control.left() + 4, control.center().y())), tabBack);
}

}  // namespace
