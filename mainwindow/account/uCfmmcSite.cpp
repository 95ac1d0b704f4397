/*
 * Opens the bill site in the browser, already logged in when the account has what a login address
 * needs. The login address is not handed to the browser directly: it goes into a small private
 * HTML page that forwards to it, and only the page's file address is opened. The page has to
 * outlive the call, since the browser loads it later, so it is removed by a timer, by the next
 * login or by the destructor. Pages left by an earlier run are swept on the automatic path.
 */
#include "mainwindow/account/uCfmmcSite.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <cctype>

#include "mainwindow/account/uBillPage.h"
#include "platform/core/FileIo.h"
#include "platform/core/System.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

namespace {

// The address stands inside double-quoted attributes, where a bare quote would end the value.
// "a=1&b=2" becomes "a=1&amp;b=2". The escaped characters are all ASCII, so the bytes of UTF-8
// text pass through unchanged.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A page that sends the browser on to the address at once, and tells the
// site nothing of where it came from.
std::string ForwardPage(std::string_view address, std::string_view site) {
  std::string to = HtmlEscaped(address);
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"referrer\" content=\"no-referrer\">"
      "<meta http-equiv=\"refresh\" content=\"0;url=" +
      to + "\"></head>\n<body><a href=\"" + to + "\">" + HtmlEscaped(site) + "</a></body></html>\n";
  platform::wipeText(to);
  return page;
}

}  // namespace

TCfmmcSite::TCfmmcSite(std::function<TAccount()> account, std::function<void()> requestKey)
    : account_(std::move(account)), requestKey_(std::move(requestKey)) {
  openAddress = [](const std::string& address) { return platform::shellOpen(address); };
  now = [] { return std::time(nullptr); };
}

TCfmmcSite::~TCfmmcSite() { RemoveLoginPage(); }

// Clearing the path makes a second call do nothing. The removal reports through an error code, as
// the destructor calls this and must not throw.
void TCfmmcSite::RemoveLoginPage() {
  if (loginPage_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(loginPage_, ec);
  loginPage_.clear();
}

std::string TCfmmcSite::LoginPageAddress(const std::string& loginAddress) {
  // At most one page is remembered, so the former one is removed before its path is overwritten.
  RemoveLoginPage();
  std::filesystem::path dir = userDir();
  std::error_code ec;
  if (dir.empty()) dir = std::filesystem::temp_directory_path(ec);
  std::string page = ForwardPage(loginAddress, cfmmcSite);
  loginPage_ = platform::writePrivateFile(dir, "cfmmc-", ".html", page);
  platform::wipeText(page);
  // Without the page the trader logs in on the plain site by hand.
  if (loginPage_.empty()) return cfmmcSite;
  if (QCoreApplication::instance() != nullptr) {
    // The timer hangs on the application and holds a copy of the path, so it still works after
    // this object is gone. Removing a page that has already been removed does no harm.
    QTimer::singleShot(kLoginPageLifetimeMs, QCoreApplication::instance(), [page = loginPage_] {
      std::error_code ignored;
      std::filesystem::remove(page, ignored);
    });
  }
  return QUrl::fromLocalFile(QString::fromStdString(loginPage_.string()))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

namespace {
constexpr std::string_view kLoginPagePrefix = "cfmmc-";
constexpr std::string_view kLoginPageSuffix = ".html";
// The letters writePrivateFile puts in place of "XXXXXX".
constexpr std::size_t kLoginPageNameLetters = 6;

// Accepts exactly 6 + 6 + 5 = 17 characters, such as "cfmmc-aB3xZ9.html". The sweep deletes by
// this test, so loosening it would put the user's other files at risk.
bool IsLoginPageName(const std::string& name) {
  if (name.size() != kLoginPagePrefix.size() + kLoginPageNameLetters + kLoginPageSuffix.size()) return false;
  if (!name.starts_with(kLoginPagePrefix) || !name.ends_with(kLoginPageSuffix)) return false;
  // The cast is needed because isalnum is undefined for negative values, which a char of a
  // non-ASCII name can have.
  for (std::size_t i = kLoginPagePrefix.size(); i < kLoginPagePrefix.size() + kLoginPageNameLetters; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}
}  // namespace

void TCfmmcSite::RemoveLeftLoginPages(const std::filesystem::path& dir, std::time_t now) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  const std::time_t lifetime = kLoginPageLifetimeMs / 1000;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::filesystem::path& path = it->path();
    if (!IsLoginPageName(path.filename().string())) continue;
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a matching name is skipped like a
    // folder.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A page younger than the lifetime may still be loading in a browser; one exactly that old is
    // removed.
    if (st.st_mtime > now - lifetime) continue;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

// With automatic 0 the call may end without opening anything: it needs autoLogin, a user folder
// and the daily marker. Other values skip these conditions. The marker is asked for last, so an
// account without autoLogin never reaches it.
void TCfmmcSite::OpenCfmmcBillSite(int automatic) {
  const TAccount account = account_();
  if (automatic == 0) {
    const auto dir = userDir();
    RemoveLeftLoginPages(dir, now());
    if (!account.autoLogin || dir.empty()) return;
    if (!TakeDailyCfmmcMarker(dir / kCfmmcMarkerName, now())) return;
  }
  std::string address = cfmmcSite;
  if (!account.companyId.empty() && !account.keyId.empty() && !account.scrambledPassword.empty()) {
    // The password is kept scrambled; it is unscrambled only into the address.
    std::string password = DecryptText(account.scrambledPassword);
    std::string login =
        CfmmcLoginAddress(cfmmcSite, account.companyId, account.fundAccount, account.keyId, password);
    platform::wipeText(password);
    address = LoginPageAddress(login);
    platform::wipeText(login);
  } else {
    // Without a complete login the key is requested, and the plain site opens now without waiting
    // for the answer.
    requestKey_();
  }
  if (openAddress) openAddress(address);
  platform::wipeText(address);
}

}  // namespace fxdesk
