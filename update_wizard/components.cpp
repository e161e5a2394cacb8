/*
 * Tracks the installer library and the four products the update wizard can update, reading
 * installed versions from the registry or from the library's own version export. Each
 * UpdatableComponent reads its update-list address from the wizard's registry key when it is
 * built. CheckForUpdate fetches that list and picks an update for the version GetVersion last
 * read, so GetVersion has to run first or no update is found. DownloadPackage then writes the
 * package through PackageFile into the package folder, and Install runs its command there.
 * WizardState builds all five components in a fixed order and collects the updatable ones for the
 * pages and workers.
 */
#include "components.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/named_object.h"
#include "system_support.h"

namespace skylatch {
namespace {

// Buffer sizes of the registry reads, terminating NUL included.
constexpr std::size_t kListUrlSize = 1023;
constexpr std::size_t kSiteUrlSize = 260;

// Each entry holds the display name, the registry key and value that hold the version, the
// wizard-key value naming the update list, whether running shows as a named event or a named
// mutex, and that object's name; the first entry's list value is empty because its list value is
// chosen from the installer library's version instead.
constexpr ProductInfo kQuorbit{"Velmora Network Quorbit", "SOFTWARE\\Velmora\\Quorbit", "Version", "",
                               true, "NetworkQuorbitShutdownEvent"};
constexpr ProductInfo kLumivar{"Velmora Lumivar", "SOFTWARE\\Velmora\\Lumivar", "Revision", "LVUpdatesFile",
                               true, "LumivarShutdownEvent"};
constexpr ProductInfo kZLVServer{"Velmora ZLV Server", "SOFTWARE\\Velmora\\ZLVServer", "Version",
                                 "ZLVUpdatesFile", false, "ZLV_Server_Running"};
constexpr ProductInfo kZLVClient{"Velmora ZLV Client", "SOFTWARE\\Velmora\\ZLVClient", "Version",
                                 "ZLVClientUpdatesFile", false, "ZLV_Client_Running"};

// A value of the wizard's key; empty when missing or too long.
std::string ReadWizardValue(std::string_view name, std::size_t size) {
  // A missing key throws, but a missing or oversized value only leaves the address empty.
  if (!RegistryKeyExists(kWizardKey)) throw InstallationDamaged();
  try {
    return ReadRegistryString(kWizardKey, name, size);
  } catch (const W32Exception&) {
    return {};
  }
}

// The package file. Whatever lies at its path is removed first and the
// file is created afresh, private to the user, never through a link and
// never opening what another user may have put there meanwhile (that fails
// the download). A file not finished is removed again, as long as the path
// still names it.
class PackageFile final : public ByteSink {
 public:
  explicit PackageFile(std::filesystem::path path) : path_(std::move(path)) {
    // ENOENT is accepted: it only means nothing was there to replace.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) Fail("cannot replace ");
    // O_EXCL together with O_NOFOLLOW makes creation fail, rather than open the file, if anything
    // has reappeared at the path since the unlink, a symbolic link included; mode 0600 keeps the
    // file private.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) Fail("cannot create ");
    // The device and inode pin down this very file, so the destructor removes only it.
    struct stat made {};
    if (::fstat(fd_, &made) != 0) {
      ::close(fd_);
      ::unlink(path_.c_str());
      Fail("cannot create ");
    }
    device_ = made.st_dev;
    inode_ = made.st_ino;
    created_ = true;
  }
  ~PackageFile() override {
    if (fd_ >= 0) ::close(fd_);
    // An unfinished file is removed only when lstat still finds the same device and inode at the
    // path; a file that replaced ours there is left alone.
    if (created_ && !finished_) {
      struct stat there {};
      if (::lstat(path_.c_str(), &there) == 0 && there.st_dev == device_ && there.st_ino == inode_) {
        ::unlink(path_.c_str());
      }
    }
  }
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // Loops because write may take fewer bytes than it was given; EINTR retries, while an error or a
  // zero-byte write throws.
  void Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("cannot write ");
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  // A complete package may be run by its install command, as on the
  // platform the packages are made for.
  void Finish() {
    // fchmod works on the open descriptor, so it changes this file even if the path now names
    // another.
    if (::fchmod(fd_, 0700) != 0) Fail("cannot make executable ");
    // fd_ is cleared before close, so the destructor never closes the descriptor twice; if close
    // fails, finished_ stays false and the destructor removes the file.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail("cannot write ");
    finished_ = true;
  }

 private:
  // The message is the given text followed by the path, as in "cannot create " plus the package
  // path.
  [[noreturn]] void Fail(const char* what) const {
    throw FileException(FileException::Cause::Generic, what + path_.string());
  }

  std::filesystem::path path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool created_ = false;
  bool finished_ = false;
};

}  // namespace

InstallerComponent::InstallerComponent(std::filesystem::path libraryFolder)
    : libraryFolder_(std::move(libraryFolder)) {}

// Any failure to load the library or call its export leaves version_ empty, so IsInstalled turns
// false.
const std::optional<std::string>& InstallerComponent::GetVersion() {
  try {
    version_ = GetDllVersionString(libraryFolder_, "msi.dll");
  } catch (const W32Exception&) {
    version_.reset();
  }
  return version_;
}

UpdatableComponent::UpdatableComponent(std::string_view listValueName)
    : updateListUrl_(ReadWizardValue(listValueName, kListUrlSize)) {}

std::filesystem::path UpdatableComponent::PackagePath() const {
  // With no folder set, the bare file name is used, relative to the current directory.
  return packageFolder_.empty() ? std::filesystem::path(localFile_) : packageFolder_ / localFile_;
}

std::int32_t UpdatableComponent::Install(std::stop_token stop) {
  if (!update_) throw NoUpdateAvailableException();
  // No program is given, so the first word of the update's command line is run, with the package
  // folder as its working directory.
  ProcessLauncher launcher({}, update_->commandLine, packageFolder_);
  launcher.Start();
  launcher.Wait(stop);
  return launcher.ExitCode();
}

void UpdatableComponent::CheckForUpdate(std::stop_token stop, const DownloadLimits& limits) {
  StringSink list;
  try {
    DownloadUrl(updateListUrl_, list, RequestKind::UpdateList, nullptr, 0, stop, limits);
  } catch (const StopRequested&) {
    throw;
  } catch (const std::exception&) {
    // Whatever kept the list from arriving whole (memory included).
    throw NoUpdateAvailableException();
  }
  // Without a version read by GetVersion, no update can be chosen.
  auto chosen = version_ ? ChooseUpdate(list.text, *version_) : std::nullopt;
  if (!chosen) {
    // Clearing update_ makes HasUpdate false, and Install and DownloadPackage then refuse.
    update_.reset();
    throw NoUpdateAvailableException();
  }
  update_ = std::make_unique<UpdateRecord>(std::move(*chosen));
  localFile_ = LocalFileNameOf(update_->packageUrl);
}

void UpdatableComponent::DownloadPackage(ProgressBar* bar, int units, std::stop_token stop,
                                         const DownloadLimits& limits) {
  // The check comes before PackageFile is built, so a refused name leaves whatever is at the path
  // untouched.
  if (!update_ || !IsPlainFileName(localFile_)) {
    throw FileException(FileException::Cause::Generic, "the package has no usable file name");
  }
  // If the download throws, file leaves scope unfinished and its destructor deletes it; Finish
  // runs only after the whole package has arrived.
  PackageFile file(PackagePath());
  DownloadUrl(update_->packageUrl, file, RequestKind::Package, bar, units, stop, limits);
  file.Finish();
}

ProductComponent::ProductComponent(const ProductInfo& info, std::string_view listValueName)
    : UpdatableComponent(listValueName), info_(info) {}

// Any read failure, including a value longer than kVersionBufferSize, leaves the product not
// installed.
const std::optional<std::string>& ProductComponent::GetVersion() {
  try {
    version_ = ReadRegistryString(info_.versionKey, info_.versionValue, kVersionBufferSize);
  } catch (const W32Exception&) {
    version_.reset();
  }
  return version_;
}

// A product counts as running while its named event or mutex exists.
bool ProductComponent::IsRunning() const {
  return platform::NamedObject::Exists(
      info_.runningIsEvent ? platform::NamedObjectKind::Event : platform::NamedObjectKind::Mutex,
      info_.runningObject);
}

std::string_view QuorbitListValue(const std::optional<std::string>& installerVersion) {
  // For example, installer version "1.2" gives "QBUpdatesFile_msi1", while "2.0", an empty version
  // or an unread one gives "QBUpdatesFile".
  return installerVersion && !installerVersion->empty() && installerVersion->front() == '1' ? "QBUpdatesFile_msi1"
                                                                                            : "QBUpdatesFile";
}

QuorbitComponent::QuorbitComponent(const std::filesystem::path& libraryFolder)
    : ProductComponent(kQuorbit, QuorbitListValue(InstallerComponent(libraryFolder).GetVersion())) {}
LumivarComponent::LumivarComponent() : ProductComponent(kLumivar, kLumivar.listValue) {}
ZLVServerComponent::ZLVServerComponent() : ProductComponent(kZLVServer, kZLVServer.listValue) {}
ZLVClientComponent::ZLVClientComponent() : ProductComponent(kZLVClient, kZLVClient.listValue) {}

WizardState::WizardState(const std::filesystem::path& libraryFolder)
    : installer(libraryFolder),
      quorbit(libraryFolder),
      components{&installer, &quorbit, &lumivar, &zlvServer, &zlvClient} {
  // Every component is already built by now, so this throw comes after their constructors have
  // read the wizard key.
  if (!ReadSiteUrl()) throw InstallationDamaged();
  for (Component* c : components) {
    // The cast holds because, among these five, only UpdatableComponent subclasses report
    // IsUpdatable; updatable keeps their order, without the installer.
    if (c->IsUpdatable()) updatable.push_back(static_cast<UpdatableComponent*>(c));
  }
}

bool WizardState::ReadSiteUrl() {
  if (!RegistryKeyExists(kWizardKey)) return false;
  try {
    siteUrl = ReadRegistryString(kWizardKey, "WebUpdateSite", kSiteUrlSize);
  } catch (const W32Exception&) {
    // A missing or too long value leaves the address as it was.
  }
  return true;
}

void WizardState::SetPackageFolder(const std::filesystem::path& folder) {
  // Every updatable component gets the same folder; the installer has no package folder.
  for (UpdatableComponent* c : updatable) c->SetPackageFolder(folder);
}

}  // namespace skylatch
