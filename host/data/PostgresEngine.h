// The PostgreSQL engine: a database on a PostgreSQL server, reached through libpq from a
// postgresql://user:password@host:port/database URL. What the URL leaves out comes from libpq's
// environment variables (PGHOST, PGUSER, PGPASSWORD, ...) and password file (~/.pgpass).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/DatabaseEngine.h"

struct pg_conn;
struct pg_result;
class PostgresPrepared;

class PostgresEngine : public DatabaseEngine {
 public:
  // Connects (within connect_timeout seconds, 10 unless the URL or PGCONNECT_TIMEOUT says
  // otherwise). ReadOnly runs every statement inside one read-only transaction and refuses
  // anything but a query. Raises EDatabaseError with the server's reason, never the password,
  // when the connection fails.
  PostgresEngine(const std::string& url, OpenMode mode);
  ~PostgresEngine() override;
  PostgresEngine(const PostgresEngine&) = delete;
  PostgresEngine& operator=(const PostgresEngine&) = delete;

  std::string EngineName() const override { return "postgresql"; }
  std::unique_ptr<TjClientDataSet> Query(const std::string& statement,
                                         const std::vector<Variant>& values) override;
  void Execute(const std::string& statement, const std::vector<Variant>& values = {}) override;
  void ExecuteScript(const std::string& script) override;
  // The prepared statement must not outlive the engine.
  std::unique_ptr<PreparedStatement> Prepare(const std::string& statement) override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::vector<std::string> TableNames() override;

 private:
  friend class PostgresPrepared;
  struct Closer {
    void operator()(pg_conn* connection) const;
  };
  struct ResultClear {
    void operator()(pg_result* result) const;
  };
  using Result = std::unique_ptr<pg_result, ResultClear>;

  void RequireReading(const std::string& statement) const;
  void RunSimple(const std::string& statement);
  void BeginReadOnlyTransaction();
  // Reads the results of the prepared runs in flight, raising the first failure.
  void FlushPipeline();
  // Raises EDatabaseError for a failed `result` (or a lost connection when it is null).
  void Check(const Result& result, const std::string& statement);
  [[noreturn]] void Fail(const pg_result* result, const std::string& statement);

  std::unique_ptr<pg_conn, Closer> FConnection;
  std::string FShownUrl;  // the URL without its password, for messages
  bool FReadOnly;
  int FPreparedCount = 0;
  std::vector<const std::string*> FQueued;  // statements of the prepared runs in flight
};
