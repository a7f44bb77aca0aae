// Where a Firebird database is: "firebird://user:password@host:port/path/to/file.fdb" on a
// server, "firebird:///path/to/file.fdb" a local file opened by the embedded engine.
#pragma once

#include <string>

#include "KdrApi.h"

struct KDR_API FirebirdUrl {
  std::string User;      // empty: the client's default (ISC_USER, else the system user)
  std::string Password;  // empty: ISC_PASSWORD
  std::string Host;      // empty: the embedded engine on a local file
  std::string Port;      // empty: the server's default port
  std::string Path;      // the file, or an alias of the server's databases.conf
  int ConnectTimeoutSeconds = 10;

  // Raises Exception for a malformed URL; the message never repeats the password.
  static FirebirdUrl Parse(const std::string& url);

  bool Embedded() const { return Host.empty(); }
  // The name the client library attaches to, and messages name the database by: "host/port:path"
  // or the plain path, never the credentials.
  std::string AttachName() const;
};
