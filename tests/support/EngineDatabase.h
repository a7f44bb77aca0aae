// A fresh, empty database on one of the engines the tests can reach, removed afterwards: a
// temporary SQLite file always; a database on the PostgreSQL server of KDR_TEST_POSTGRESQL
// (a superuser's URL, as scripts/test-servers gives) when it is set. A test that needs an
// engine starts with KDR_REQUIRE_ENGINE, which skips it with a message when the engine is not
// reachable, or fails it under KDR_TEST_REQUIRE_SERVERS=1 (scripts/test, where every server
// must be there). Another engine is one more line in KnownEngines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engines {

struct EngineAccess {
  std::string Name;      // as DatabaseEngine::EngineName says it
  std::string Variable;  // the environment variable with the server's URL; empty: none needed
  std::string (*Create)(const std::string& serverUrl, const std::string& databaseName);
  void (*Drop)(const std::string& serverUrl, const std::string& databaseName);
};

// Every engine the suite knows, SQLite first.
const std::vector<EngineAccess>& KnownEngines();
// The URL of the engine's server, or nothing when it is not reachable here.
std::optional<std::string> ServerUrl(const EngineAccess& engine);
// True under KDR_TEST_REQUIRE_SERVERS=1: a missing server fails instead of skipping.
bool ServersRequired();

class EngineDatabase {
 public:
  explicit EngineDatabase(const std::string& engine);
  ~EngineDatabase();
  EngineDatabase(const EngineDatabase&) = delete;
  EngineDatabase& operator=(const EngineDatabase&) = delete;

  // The `--db` argument of `kdr`.
  const std::string& Url() const { return FUrl; }

 private:
  const EngineAccess* FEngine = nullptr;
  std::string FServerUrl;
  std::string FName;
  std::string FUrl;
};

// A folder of this test process's own for `kdr`'s captured output and files: test programs run
// side by side.
std::filesystem::path ScratchFolder();

// The URL of `serverUrl` with its database (the path after host and port) replaced.
std::string WithDatabase(const std::string& serverUrl, const std::string& database);

// For an engine whose databases are files that `kdr db init` creates (Firebird): the URL of a
// new file in the temporary folder under `serverUrl` ("firebird://" for the embedded engine,
// "firebird://user:password@host:port" for a server), and its removal.
std::string FileDatabaseCreate(const std::string& serverUrl, const std::string& databaseName);
void FileDatabaseDrop(const std::string& serverUrl, const std::string& databaseName);

}  // namespace engines

// In a test body: skips (or fails, when servers are required) unless the engine is reachable.
#define KDR_REQUIRE_ENGINE(name)                                                 \
  do {                                                                           \
    for (const auto& known : engines::KnownEngines()) {                          \
      if (known.Name != (name) || engines::ServerUrl(known)) continue;           \
      if (engines::ServersRequired()) FAIL() << known.Variable << " is not set"; \
      GTEST_SKIP() << "no " << known.Name << " server: set " << known.Variable   \
                   << " (scripts/test-servers starts one)";                      \
    }                                                                            \
  } while (false)
