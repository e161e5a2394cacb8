/*
 * Checks how locale fonts follow the locale id stored in a temporary registry hive. Under the
 * locale the tests treat as Japanese, known controls get the locale font name, size 9 and a
 * character set. This reaches controls nested in frames, tab pages and the platform's own
 * controls, and graph controls get their font properties. Other locales or a missing value change
 * nothing, and the main window, menus and unknown control types keep their fonts. Font
 * substitutions are checked last and need the required fonts installed.
 */
#include "settings/locale_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "platform/controls_panel.h"
#include "platform/controls_tabs.h"
#include "platform/controls_tree.h"
#include "platform/graph.h"
#include "platform/graph_view.h"
#include "settings/registry_calls.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/needed_fonts.h"

namespace {

namespace reg = platform::registry;
using testing_support::ScopedEnv;
using testing_support::TempDir;

using testing_support::App;

// A form with controls of several kinds, one of them a type the locale
// fonts do not know and one a menu.
struct Form {
  // Every control is parented to the window or the frame, so destroying the window deletes them.
  // The tab page is reparented by addTab. The graph is a plain widget tagged with a controlType
  // property, which is what the graph-font checks look for.
  explicit Form(const QString& name) {
    window.setObjectName(name);
    // A fixed window font lets tests see whether the window's own font changed.
    window.setFont(QFont("Liberation Sans", 11));
    auto* layout = new QVBoxLayout(&window);  // owned by the window, as are the controls
    menu = new QMenuBar(&window);
    layout->setMenuBar(menu);
    label = new QLabel("Title", &window);
    combo = new QComboBox(&window);
    frame = new QGroupBox("Processing", &window);
    auto* inner = new QVBoxLayout(frame);
    inFrame = new QLineEdit(frame);
    inner->addWidget(inFrame);
    tabs = new QTabWidget(&window);
    auto* page = new QWidget;
    onPage = new QLabel("on a page", page);
    tabs->addTab(page, "one");
    unknown = new QProgressBar(&window);
    graph = new QWidget(&window);
    graph->setProperty("controlType", "Pesgo");
    status = new QStatusBar(&window);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(combo), static_cast<QWidget*>(frame),
                       static_cast<QWidget*>(tabs), static_cast<QWidget*>(unknown), graph,
                       static_cast<QWidget*>(status)}) {
      layout->addWidget(w);
    }
  }
  QWidget window;
  QMenuBar* menu;
  QLabel* label;
  QComboBox* combo;
  QGroupBox* frame;
  QLineEdit* inFrame;
  QTabWidget* tabs;
  QLabel* onPage;
  QProgressBar* unknown;
  QWidget* graph;
  QStatusBar* status;
};

class LocaleFontsTest : public ::testing::Test {
 protected:
  // Widgets need an application object, which App() provides before any widget is made.
  void SetUp() override { App(); }
  void SetLocale(std::uint32_t lcid) {
    // Writes the locale id as a DWORD under the product key. The redirect below keeps the write
    // inside hives_.
    reg::SetValue(settings::Hive::LocalMachine, settings::kProductKey, "LCID", reg::DwordValue(lcid));
  }
  TempDir hives_;
  // Declared after hives_, so the directory exists before the registry is redirected into it.
  ScopedEnv env_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
};

bool IsJapanese(const QWidget& w) {
  // A widget counts as changed only if all three marks are set: the locale family, point size 9
  // and the Charset property 128.
  return w.font().family() == settings::JapaneseFontName() && w.font().pointSize() == 9 &&
         w.property("Charset").toInt() == 128;
}

TEST_F(LocaleFontsTest, JapaneseLocaleSetsFontAndCharacterSetOnTheKnownControls) {
  // The last check needs a CJK font installed, so the test stops early without one.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  SetLocale(1041);
  Form form("frmConfig");
  // Fonts are saved before applying so that the unchanged checks compare against the originals.
  const QFont menuFont = form.menu->font();
  const QFont unknownFont = form.unknown->font();
  ApplyLocaleFonts(form.window);

  EXPECT_TRUE(IsJapanese(form.window));
  for (QWidget* w : std::initializer_list<QWidget*>{form.label, form.combo, form.frame, form.inFrame, form.tabs,
                                                     form.onPage, form.status}) {
    EXPECT_TRUE(IsJapanese(*w)) << w->metaObject()->className();
  }
  // The menu and the control of an unknown type keep what they had.
  EXPECT_EQ(form.menu->font(), menuFont);
  EXPECT_EQ(form.unknown->font(), unknownFont);
  EXPECT_FALSE(form.unknown->property("Charset").isValid());
  // A graph on a form gets its label and title fonts and character set.
  EXPECT_EQ(form.graph->property("LabelFont").toString(), settings::JapaneseFontName());
  EXPECT_EQ(form.graph->property("SubTitleFont").toString(), settings::JapaneseFontName());
  // Label and subtitle fonts are set, while the table font is left unset.
  EXPECT_FALSE(form.graph->property("TableFont").isValid());
  EXPECT_EQ(form.graph->property("CharacterSet").toInt(), 128);

  // The Japanese name resolves to an installed Japanese font.
  EXPECT_TRUE(QFontInfo(form.label->font()).family().contains("CJK")) << QFontInfo(form.label->font()).family().toStdString();
}

// The report window's own controls, down to what sits inside them.
TEST_F(LocaleFontsTest, JapaneseLocaleReachesTheWindowControls) {
  using namespace platform::controls;
  SetLocale(1041);
  QWidget window;
  window.setObjectName("frmIReport");
  auto* panel = new Panel(&window);
  auto* ribbon = new RibbonButton("Trend", panel);
  auto* list = new ListBox(&window);
  auto* tabs = new TabControl(&window);
  tabs->addTab("one", "k1");
  auto* onPanel = new QLabel("on a tab panel");
  tabs->tab(1)->setPanel(onPanel);
  auto* tree = new TreeView(tabs);
  ApplyLocaleFonts(window);

  EXPECT_TRUE(IsJapanese(*ribbon));
  EXPECT_TRUE(IsJapanese(*panel));
  EXPECT_TRUE(IsJapanese(*tabs));
  EXPECT_TRUE(IsJapanese(*onPanel));
  EXPECT_TRUE(IsJapanese(*tree));
  // ListBox holds a combo box inside, and the locale font must reach it too.
  EXPECT_TRUE(IsJapanese(*list->findChild<QComboBox*>()));
  // The internal parts, the tab bar and the tree's first child, also get the locale family.
  for (const QWidget* part : std::initializer_list<const QWidget*>{tabs->findChild<QTabBar*>(), tree->findChildren<QWidget*>().front()}) {
    EXPECT_EQ(part->font().family(), settings::JapaneseFontName()) << part->metaObject()->className();
  }
}

TEST_F(LocaleFontsTest, TheMainWindowKeepsItsOwnFont) {
  SetLocale(1041);
  // A window named FRMMAIN keeps its own font and gets no Charset, while its status bar still
  // changes.
  Form form("FRMMAIN");
  ApplyLocaleFonts(form.window);
  EXPECT_EQ(form.window.font().family(), "Liberation Sans");
  EXPECT_FALSE(form.window.property("Charset").isValid());
  EXPECT_TRUE(IsJapanese(*form.status));
}

TEST_F(LocaleFontsTest, OtherLocalesChangeNothing) {
  // Runs once with another locale and once with no value at all. Each run gets its own hive
  // directory, overriding the fixture's, so the first run's value cannot reach the second.
  for (std::optional<std::uint32_t> lcid : {std::optional<std::uint32_t>(1033), std::optional<std::uint32_t>()}) {
    TempDir hives;
    ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
    if (lcid) SetLocale(*lcid);
    Form form("frmConfig");
    const QFont before = form.label->font();
    ApplyLocaleFonts(form.window);
    EXPECT_EQ(form.label->font(), before);
    EXPECT_EQ(form.window.font().family(), "Liberation Sans");
    EXPECT_FALSE(form.label->property("Charset").isValid());
    QWidget graph;
    graph.setProperty("controlType", "Pego");
    // A summary graph tag gets no fonts under these locales.
    ApplyLocaleGraphFonts(graph);
    EXPECT_FALSE(graph.property("LabelFont").isValid());
    EXPECT_EQ(LocaleFontName("Arial"), "Arial");
    EXPECT_EQ(LocaleCharset(), 1);
  }
}

TEST_F(LocaleFontsTest, LocaleIsReadAfreshAtEveryCall) {
  SetLocale(1041);
  // No cache is reset between calls: rewriting the registry value alone changes the results. A
  // string value in place of a DWORD makes GetLCID give 0.
  EXPECT_EQ(GetLCID(), 1041);
  EXPECT_EQ(LocaleFontName("Arial"), settings::JapaneseFontName());
  EXPECT_EQ(LocaleCharset(), 128);
  QWidget pie;
  pie.setProperty("controlType", "Pepco");
  QLabel notAGraph;
  ApplyLocaleGraphFonts(pie);
  // A widget without a graph tag is skipped rather than given graph font properties.
  ApplyLocaleGraphFonts(notAGraph);
  EXPECT_EQ(pie.property("MainTitleFont").toString(), settings::JapaneseFontName());
  EXPECT_EQ(pie.property("CharacterSet").toInt(), 128);
  EXPECT_FALSE(notAGraph.property("MainTitleFont").isValid());

  SetLocale(1033);
  EXPECT_EQ(GetLCID(), 1033);
  EXPECT_EQ(LocaleCharset(), 1);
  reg::SetValue(settings::Hive::LocalMachine, settings::kProductKey, "LCID", reg::StringValue("Japanese"));
  EXPECT_EQ(GetLCID(), 0);
}

TEST_F(LocaleFontsTest, JapaneseLocaleSetsTheFontsOfTheThreeGraphControls) {
  SetLocale(1041);
  platform::graph::Pesgo trend;
  platform::graph::Pego summary;
  platform::graph::Pepco pie;
  for (platform::graph::Graph* graph : {static_cast<platform::graph::Graph*>(&trend),
                                        static_cast<platform::graph::Graph*>(&summary),
                                        static_cast<platform::graph::Graph*>(&pie)}) {
    ApplyLocaleGraphFonts(*graph);
    EXPECT_EQ(graph->MainTitleFont(), settings::JapaneseFontName()) << graph->ControlType().toStdString();
    EXPECT_EQ(graph->LabelFont(), settings::JapaneseFontName());
    EXPECT_EQ(graph->SubTitleFont(), settings::JapaneseFontName());
    EXPECT_EQ(graph->CharacterSet(), 128);
    // Applying makes the snapshot carry the label font, so the check covers the value drawing uses
    // and not only the property.
    graph->Action(platform::graph::kActionApply);
    EXPECT_EQ(graph->Snapshot()->labelFont, settings::JapaneseFontName());  // what the painter draws with
  }
}

// A graph shown on a window (the time alignment's) is reached through its
// view: the trend graph takes the Japanese fonts with the window; summary
// and pie graphs are left to the chart builders.
TEST_F(LocaleFontsTest, AGraphOnAWindowIsTheGraphItsViewShows) {
  for (const std::uint32_t lcid : {1041u, 1033u}) {
    // Under the second locale the trend graph keeps the default name and character set 1. The
    // summary graph in its view keeps those defaults under both locales.
    SetLocale(lcid);
    platform::graph::Pesgo trend;
    platform::graph::Pego summary;
    QWidget window;
    window.setObjectName("frmTimeAlign");
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new QGroupBox("Trim", &window);
    auto* inFrame = new QVBoxLayout(frame);
    // The view has no parent, but adding it to the frame's layout reparents it, so the window
    // still reaches the trend graph.
    inFrame->addWidget(new platform::graph::GraphView(trend));
    layout->addWidget(frame);
    layout->addWidget(new platform::graph::GraphView(summary, &window));
    ApplyLocaleFonts(window);
    const QString expected = lcid == 1041 ? settings::JapaneseFontName() : QStringLiteral("Arial");
    EXPECT_EQ(trend.LabelFont(), expected) << lcid;
    EXPECT_EQ(trend.MainTitleFont(), expected) << lcid;
    EXPECT_EQ(trend.SubTitleFont(), expected) << lcid;
    EXPECT_EQ(trend.CharacterSet(), lcid == 1041 ? 128 : 1) << lcid;
    EXPECT_EQ(summary.LabelFont(), "Arial") << lcid;
    EXPECT_EQ(summary.CharacterSet(), 1) << lcid;
  }
}

TEST_F(LocaleFontsTest, JapaneseFontNameAndSubstitutions) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  EXPECT_EQ(settings::JapaneseFontName(), QString::fromUtf8("ＭＳ ゴシック"));
  EXPECT_EQ(settings::JapaneseFontName().size(), 7);
  // Calling it twice must still leave a single substitute for the locale font name.
  settings::InstallFontSubstitutions();
  settings::InstallFontSubstitutions();
  const QStringList substitutes = QFont::substitutes(settings::JapaneseFontName());
  ASSERT_EQ(substitutes.size(), 1);
  EXPECT_EQ(substitutes[0].compare("Noto Sans CJK JP", Qt::CaseInsensitive), 0);
  // Common family names must resolve to the installed metric-compatible families.
  EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(QFont("Times New Roman")).family(), "Liberation Serif");
}

}  // namespace
