// The products the wizard knows, how their installed versions are read and
// whether they run, and the state the wizard's pages and workers share.
//
// Five components, always in this order: the Windows Installer library
// (not updatable) and four products. Lumivar is met only here: its
// "Revision" value and its named event "LumivarShutdownEvent".
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "update_list.h"
#include "web.h"

namespace skylatch {

inline constexpr std::string_view kWizardKey = "SOFTWARE\\Velmora\\Skylatch";

// An update was asked for where there is none. Nobody shows the message.
class WebUpdateException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class NoUpdateAvailableException : public WebUpdateException {
 public:
  NoUpdateAvailableException() : WebUpdateException("No update available") {}
};

// The wizard's registry key is missing: the installation is damaged.
class InstallationDamaged : public std::runtime_error {
 public:
  InstallationDamaged() : std::runtime_error("the wizard's registry key is missing") {}
};

class Component {
 public:
  // The most bytes a version value may have, terminating NUL included.
  static constexpr std::size_t kVersionBufferSize = 20;

  virtual ~Component() = default;
  // True once GetVersion has read a version; reads nothing itself.
  virtual bool IsInstalled() const { return version_.has_value(); }
  virtual bool IsUpdatable() const { return false; }
  virtual std::string GetName() const = 0;
  // Reads the installed version; nullopt when it cannot be read.
  virtual const std::optional<std::string>& GetVersion() = 0;
  virtual bool IsRunning() const { return false; }

  const std::optional<std::string>& version() const { return version_; }

 protected:
  std::optional<std::string> version_;
};

class InstallerComponent final : public Component {
 public:
  // The library is looked for in libraryFolder only.
  explicit InstallerComponent(std::filesystem::path libraryFolder);
  std::string GetName() const override { return "Microsoft Windows Installer"; }
  const std::optional<std::string>& GetVersion() override;

 private:
  std::filesystem::path libraryFolder_;
};

class UpdatableComponent : public Component {
 public:
  bool IsUpdatable() const override { return true; }
  // Runs the update's install command in the package folder and waits for
  // it; its exit code. NoUpdateAvailableException without an update;
  // W32Exception when it cannot start; StopRequested when told to stop
  // (the command then runs on by itself).
  virtual std::int32_t Install(std::stop_token stop = {});
  // Fetches the update list and chooses the update for the installed
  // version. NoUpdateAvailableException when none applies (update becomes
  // null) or the list cannot be fetched whole (update stays as it was).
  virtual void CheckForUpdate(std::stop_token stop = {}, const DownloadLimits& limits = {});
  virtual bool HasUpdate() const { return update_ != nullptr; }

  // Saves the update's package as localFile in the package folder, in place
  // of whatever was there. FileException when localFile is not a plain file
  // name or cannot be created; DownloadException when the download fails;
  // StopRequested when told to stop. A download that does not end whole
  // leaves no file behind.
  void DownloadPackage(ProgressBar* bar, int units, std::stop_token stop = {}, const DownloadLimits& limits = {});

  const std::string& updateListUrl() const { return updateListUrl_; }
  const UpdateRecord* update() const { return update_.get(); }
  const std::string& localFile() const { return localFile_; }
  // Where packages are saved and install commands run; empty: the
  // current directory.
  void SetPackageFolder(std::filesystem::path folder) { packageFolder_ = std::move(folder); }
  std::filesystem::path PackagePath() const;

 protected:
  // Reads the update-list address from the wizard key's value listValueName.
  explicit UpdatableComponent(std::string_view listValueName);

 private:
  std::string updateListUrl_;
  std::unique_ptr<UpdateRecord> update_;
  std::string localFile_;
  std::filesystem::path packageFolder_;
};

// A product: where its version lives and how its running is seen.
struct ProductInfo {
  std::string_view name;
  std::string_view versionKey;
  std::string_view versionValue;
  std::string_view listValue;
  bool runningIsEvent;  // else a named mutex
  std::string_view runningObject;
};

class ProductComponent : public UpdatableComponent {
 public:
  std::string GetName() const override { return std::string(info_.name); }
  const std::optional<std::string>& GetVersion() override;
  bool IsRunning() const override;

 protected:
  ProductComponent(const ProductInfo& info, std::string_view listValueName);

 private:
  const ProductInfo& info_;
};

// The update-list value of Quorbit depends on the Installer version.
std::string_view QuorbitListValue(const std::optional<std::string>& installerVersion);

class QuorbitComponent final : public ProductComponent {
 public:
  explicit QuorbitComponent(const std::filesystem::path& libraryFolder);
};
class LumivarComponent final : public ProductComponent {
 public:
  LumivarComponent();
};
class ZLVServerComponent final : public ProductComponent {
 public:
  ZLVServerComponent();
};
class ZLVClientComponent final : public ProductComponent {
 public:
  ZLVClientComponent();
};

// Everything the pages and workers share. Built on the window thread
// before the wizard opens; throws InstallationDamaged when the wizard's
// key is missing.
class WizardState {
 public:
  explicit WizardState(const std::filesystem::path& libraryFolder);
  virtual ~WizardState() = default;
  WizardState(const WizardState&) = delete;
  WizardState& operator=(const WizardState&) = delete;

  // Reads "WebUpdateSite" again; false (address unchanged) when the
  // wizard's key cannot be opened.
  bool ReadSiteUrl();
  void SetPackageFolder(const std::filesystem::path& folder);

  std::string siteUrl;
  bool connected = false;
  InstallerComponent installer;
  QuorbitComponent quorbit;
  LumivarComponent lumivar;
  ZLVServerComponent zlvServer;
  ZLVClientComponent zlvClient;
  std::array<Component*, 5> components;
  std::vector<UpdatableComponent*> updatable;
  std::vector<UpdatableComponent*> selected;  // chosen on the update-selection page
};

}  // namespace skylatch
