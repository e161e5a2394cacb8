// What the main window's Help and palette commands do, without the window:
// the getting-started guide (which file, what a failed open says), the web
// links of the maker's site, the About text, and the palette choice. Opening
// a file or an address goes through an opener the caller passes, so tests
// script the platform's answer.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace shell {

// Opens a document or an address the way the desktop does; returns a shell
// result code: above 32 success, 2 file not found, 3 path not found, 5 access
// denied, 31 no association, ...
using DocumentOpener = std::function<int(const QString&)>;
// The platform's opener (the desktop's default application).
int OpenWithDesktop(const QString& pathOrUrl);

// The guide of a locale: English for 1033 and for any locale without a
// guide of its own, the Japanese guide for 1041 when it exists.
QString GuideFile(std::int32_t lcid, const QString& programFolder);
// The message for a failed open (result 32 or below).
QString ShellOpenMessage(int result);
// Opens the guide of gLCID; a missing guide or a failed open says so in a
// message box (OK, no icon) that names the guide's file.
void OpenGettingStartedGuide(const DocumentOpener& opener);

enum class WebLink { Velmora, Contact, Update };
// Opens the link's page under the maker's web address (the machine setting
// "WebSite"); when there is none or the page cannot be opened, the Part's
// message box says where to browse to.
void OpenWebLink(WebLink link, const DocumentOpener& opener);
// The failure message of a link.
QString WebLinkFailureMessage(WebLink link, const QString& site);

// The About box's text.
QString AboutText();

}  // namespace shell
