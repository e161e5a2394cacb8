/*
 * Carries the main window's Help commands: choosing and opening the getting-started guide, opening
 * pages under the web address from the machine registry, turning shell result codes into messages,
 * and assembling the About text. Opening goes through a DocumentOpener whose result follows shell
 * codes, where anything above 32 is success. OpenWithDesktop is the platform's opener and maps
 * Qt's yes-or-no answer onto 33, 2 or 31. The web-link table holds each link's page path and the
 * pieces of its failure message.
 */
#include "main_commands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/registry_calls.h"
#include "settings/settings_globals.h"

namespace shell {
namespace {

// 33 is the smallest value above 32, and 2 and 31 match the file-not-found and no-association
// entries of kShellMessages.
constexpr int kShellSuccess = 33;
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;

struct ShellMessage {
  int result;
  const char* text;
};
constexpr ShellMessage kShellMessages[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {5, "Access denied"},
    {8, "Out of memory"},
    {11, "Invalid EXE file or error in EXE image"},
    {26, "A sharing violation occurred"},
    {27, "Incomplete or invalid file association"},
    {28, "DDE Time out"},
    {29, "DDE transaction failed"},
    {30, "DDE busy"},
    {31, "No association for file extension"},
    {32, "DLL not found"},
};

struct WebLinkText {
  WebLink link;
  const char* page;
  const char* firstText;
  const char* fallback;
  const char* closing;
};
constexpr WebLinkText kWebLinks[] = {
    {WebLink::Velmora, "/comms",
     "Unable to locate Velmora website. This feature requires Internet Explorer and an active internet connection to "
     "function.",
     "/comms", " to look at all Velmora related information."},
    {WebLink::Contact, "/comms/contactus",
     "Unable to locate the Velmora Contact website. This feature requires Internet Explorer and an active internet "
     "connection to function.",
     "/comms", " to look at all Velmora related information."},
    {WebLink::Update, "/comms/lvupdates",
     "Unable to locate the Lumivar Software Updates website. This feature requires Internet Explorer and an active "
     "internet connection to function.",
     "/comms/networkquorbit", " to look at all Lumivar related information."},
};

// An unknown link value falls back to the first entry, so this lookup never fails.
const WebLinkText& TextOf(WebLink link) {
  for (const WebLinkText& t : kWebLinks) {
    if (t.link == link) return t;
  }
  return kWebLinks[0];
}

// Guides live in the Literature folder under the program folder.
QString GuidePath(const QString& programFolder, const char* name) {
  return QDir(programFolder).filePath(QStringLiteral("Literature/") + QString::fromLatin1(name));
}

}  // namespace

int OpenWithDesktop(const QString& pathOrUrl) {
  // Only the http and https prefixes count as addresses; anything else is treated as a local path
  // and must be an existing regular file, or 2 comes back without Qt being asked.
  const bool isUrl = pathOrUrl.startsWith("https://") || pathOrUrl.startsWith("http://");
  if (!isUrl && !QFileInfo(pathOrUrl).isFile()) return kFileNotFound;
  const QUrl url = isUrl ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl);
  // Qt reports only success or failure, so every refused open is reported as 31.
  return QDesktopServices::openUrl(url) ? kShellSuccess : kNoAssociation;
}

QString GuideFile(std::int32_t lcid, const QString& programFolder) {
  const QString english = GuidePath(programFolder, "Lumivar Getting Started Guide.pdf");
  // Only locale 1041 has an alternative. When that file is missing, the English path is returned
  // even if it is missing too, and the caller then reports it.
  if (lcid == 1041) {
    const QString japanese = GuidePath(programFolder, "Lumivar Getting Started Guide JP.pdf");
    if (QFileInfo(japanese).isFile()) return japanese;
  }
  return english;
}

QString ShellOpenMessage(int result) {
  for (const ShellMessage& m : kShellMessages) {
    if (m.result == result) return QString::fromLatin1(m.text);
  }
  return QStringLiteral("Unknown error");
}

void OpenGettingStartedGuide(const DocumentOpener& opener) {
  const QString file = GuideFile(gLCID, QString::fromStdString(settings::ProgramFolder().string()));
  // The file is checked before the opener is called, so a missing guide never reaches the opener
  // and gives 2.
  const int result = QFileInfo(file).isFile() ? opener(file) : kFileNotFound;
  // Results of 32 or below count as failures, including 0 and negative values, which
  // ShellOpenMessage reports as an unknown error.
  if (result > 32) return;
  // The shell's reason alone does not say which file it could not open.
  platform::ui::MsgBox(QDir::toNativeSeparators(file) + "\n\n" + ShellOpenMessage(result), platform::ui::kOkOnly);
}

QString WebLinkFailureMessage(WebLink link, const QString& site) {
  const WebLinkText& t = TextOf(link);
  // With site S and a fallback of "/comms", the second sentence reads "You can try manually
  // browsing to S/comms" followed by the link's closing words.
  return QString::fromLatin1(t.firstText) + "\n\nYou can try manually browsing to " + site +
         QString::fromLatin1(t.fallback) + QString::fromLatin1(t.closing);
}

void OpenWebLink(WebLink link, const DocumentOpener& opener) {
  using namespace settings;
  QString site = QString::fromStdString(RegistryText(GetRegistryValue(kProductKey, Hive::LocalMachine, "WebSite")));
  while (site.endsWith('/')) site.chop(1);
  // An empty setting skips the opener entirely, and the message then names an empty site.
  if (!site.isEmpty() && opener(site + QString::fromLatin1(TextOf(link).page)) > 32) return;
  platform::ui::MsgBox(WebLinkFailureMessage(link, site), platform::ui::kOkOnly | platform::ui::kExclamation,
                       GetUIString(101));
}

QString AboutText() {
  // The label separator is built from two UI strings and shared by the three revision lines; the
  // empty strings become blank lines in the joined text.
  const QString colon = GetUIString(200) + GetUIString(201);
  return QStringList{GetUIString(1000),
                     QString(),
                     GetUIString(1001) + colon + QString::fromStdString(gRevision),
                     GetUIString(1007) + colon + QString::fromStdString(gExeRevision),
                     GetUIString(1002) + colon + QString::fromStdString(gDateCode),
                     QString(),
                     GetUIString(1005),
                     GetUIString(1006)}
      .join('\n');
}

}  // namespace shell
