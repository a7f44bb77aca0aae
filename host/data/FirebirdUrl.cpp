#include "data/FirebirdUrl.h"

#include <utility>

#include "Exception.h"
#include "SysUtils.h"
#include "data/DatabaseUrl.h"

namespace {

const char* const kForm =
    "use firebird://usuario:senha@servidor:porta/caminho/arquivo.fdb ou "
    "firebird:///caminho/arquivo.fdb";

// Credentials and paths may carry '@', ':' or '/' written as %XX, as in any URL.
std::string Decoded(const std::string& text, const char* what) {
  auto decoded = PercentDecoded(text);
  if (!decoded) {
    throw Exception(std::string("URL Firebird com código % inválido em ") + what + "; " + kForm);
  }
  return std::move(*decoded);
}

void ApplyOption(FirebirdUrl& url, const std::string& option) {
  const auto equals = option.find('=');
  const std::string name = option.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
  if (SameText(name, "connect_timeout")) {
    const int seconds = StrToIntDef(value, -1);
    if (seconds <= 0 || seconds > 3600) {
      throw Exception("connect_timeout inválido na URL Firebird: \"" + value +
                      "\" (segundos, de 1 a 3600)");
    }
    url.ConnectTimeoutSeconds = seconds;
    return;
  }
  throw Exception("Opção desconhecida na URL Firebird: \"" + name +
                  "\" (a única aceita é connect_timeout)");
}

}  // namespace

FirebirdUrl FirebirdUrl::Parse(const std::string& text) {
  const std::string trimmed = Trim(text);
  const std::string scheme = "firebird://";
  if (trimmed.size() < scheme.size() || !SameText(trimmed.substr(0, scheme.size()), scheme)) {
    throw Exception(std::string("URL Firebird inválida; ") + kForm);
  }
  FirebirdUrl url;
  std::string rest = trimmed.substr(scheme.size());
  if (const auto query = rest.find('?'); query != std::string::npos) {
    std::string options = rest.substr(query + 1);
    rest.erase(query);
    while (!options.empty()) {
      const auto amp = options.find('&');
      ApplyOption(url, options.substr(0, amp));
      options = amp == std::string::npos ? "" : options.substr(amp + 1);
    }
  }
  const auto slash = rest.find('/');
  if (slash == std::string::npos || slash + 1 == rest.size()) {
    throw Exception(std::string("URL Firebird sem o caminho do banco de dados; ") + kForm);
  }
  std::string authority = rest.substr(0, slash);
  std::string path = rest.substr(slash);  // an absolute path keeps its leading '/'
  // The password may hold '@' when encoded; the last '@' ends the credentials.
  if (const auto at = authority.rfind('@'); at != std::string::npos) {
    const std::string credentials = authority.substr(0, at);
    authority.erase(0, at + 1);
    const auto colon = credentials.find(':');
    url.User = Decoded(credentials.substr(0, colon), "usuário");
    if (colon != std::string::npos) {
      url.Password = Decoded(credentials.substr(colon + 1), "senha");
    }
  }
  if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
    url.Port = authority.substr(colon + 1);
    authority.erase(colon);
    if (url.Port.empty() || StrToIntDef(url.Port, -1) <= 0 || StrToIntDef(url.Port, -1) > 65535) {
      throw Exception("Porta inválida na URL Firebird: \"" + url.Port + "\"; " + kForm);
    }
  }
  url.Host = authority;
  path = Decoded(path, "caminho");
  // On a server, "/employee" names an alias and "/C:/dados/x.fdb" a Windows path: neither keeps
  // the separator that only ended the server's name.
  const bool alias = !url.Host.empty() && path.find('/', 1) == std::string::npos;
  const bool drive = path.size() > 2 && path[2] == ':';
  if (alias || drive) path.erase(0, 1);
  if (url.Host.empty() && !url.Port.empty()) {
    throw Exception(std::string("URL Firebird com porta e sem servidor; ") + kForm);
  }
  url.Path = path;
  return url;
}

std::string FirebirdUrl::AttachName() const {
  if (Embedded()) return Path;
  return Host + (Port.empty() ? "" : "/" + Port) + ":" + Path;
}
