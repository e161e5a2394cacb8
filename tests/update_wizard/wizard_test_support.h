// Shared pieces of the update wizard's tests: the application object, the
// test site's certificate authority, hives in a test folder.
#pragma once

#include <QApplication>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "platform/registry.h"
#include "support/temp_dir.h"
#include "update_wizard/web.h"

namespace wizard_test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "update_wizard_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Waits, processing events, until done() holds; false after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  return QTest::qWaitFor(done, timeoutMs);
}

inline void SetMachineText(std::string_view key, std::string_view name, std::string_view text) {
  platform::registry::SetValue(platform::registry::Hive::LocalMachine, key, name,
                               platform::registry::StringValue(text));
}

// Hives, runtime folder and trusted authority of one test.
struct WizardEnvironment {
  testing_support::TempDir dir;
  bool made = std::filesystem::create_directories(dir.path() / "run");
  testing_support::ScopedEnv hives{"LUMIVAR_REGISTRY_DIR", (dir.path() / "registry").string()};
  testing_support::ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir.path() / "run").string()};
  testing_support::ScopedEnv ca{skylatch::kCaFileVariable, std::string(SKYLATCH_TEST_CA_DIR) + "/ca.pem"};

  // The wizard's key as an installer writes it.
  void InstallWizardKey(const std::string& site = {}) {
    SetMachineText("SOFTWARE\\Velmora\\Skylatch", "WebUpdateSite", site);
  }
};

}  // namespace wizard_test
