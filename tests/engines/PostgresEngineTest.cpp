// What is particular to PostgreSQL: its connection (passwords, an absent or silent server, a
// missing database), the read-only run, its types and its lower-case column names. Needs the
// server of KDR_TEST_POSTGRESQL (scripts/test-servers); skipped without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Exception.h"
#include "data/DatabaseEngine.h"
#include "data/DatabaseUrl.h"
#include "support/EngineDatabase.h"
#include "support/KdrProcess.h"

namespace {

using engines::WithDatabase;

std::string ServerUrl() {
  return std::getenv("KDR_TEST_POSTGRESQL");
}

// A server URL with another password.
std::string WithPassword(const std::string& url, const std::string& password) {
  const auto colon = url.find(':', url.find("://") + 3);
  return url.substr(0, colon + 1) + password + url.substr(url.find('@'));
}

// A loopback socket: closed, nobody is there; listening, it accepts and never answers.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(FSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no loopback port for the test");
    }
    FPort = ntohs(address.sin_port);
    if (listening) {
      listen(FSocket, 4);
    } else {
      close(FSocket);
      FSocket = -1;
    }
  }
  ~LoopbackPort() {
    if (FSocket >= 0) close(FSocket);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  std::string Url(const std::string& query = "") const {
    return "postgresql://kdr:segredo-da-porta@127.0.0.1:" + std::to_string(FPort) + "/kdr" + query;
  }

 private:
  int FSocket;
  int FPort = 0;
};

class PostgresEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KDR_REQUIRE_ENGINE("postgresql");
    database = std::make_unique<engines::EngineDatabase>("postgresql");
    writer = OpenDatabase(database->Url(), OpenMode::ReadWriteCreate);
  }

  // `kdr run KdrTeste` on `url` into a JSON file; expects it to fail leaving no file behind.
  std::string FailingRun(const std::string& url) {
    const auto output = engines::ScratchFolder() / "kdr-pg-falha.json";
    const Outcome outcome = RunKdr({"run", "KdrTeste", "--db", url, "-p", "pDataInicial=01/03/2026",
                                    "-p", "pDataFinal=31/03/2026", "-o", output.string()},
                                   engines::ScratchFolder());
    EXPECT_EQ(outcome.Status, 1) << outcome.Err;
    EXPECT_FALSE(std::filesystem::exists(output));
    return outcome.Err;
  }

  std::unique_ptr<engines::EngineDatabase> database;
  std::unique_ptr<DatabaseEngine> writer;
};

TEST_F(PostgresEngineTest, ConnectionFailuresSayWhyWithoutThePassword) {
  const std::string wrong = FailingRun(WithPassword(database->Url(), "senha-errada-42"));
  EXPECT_NE(wrong.find("password authentication failed"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("kdr:***@"), std::string::npos) << wrong;
  EXPECT_EQ(wrong.find("senha-errada-42"), std::string::npos) << wrong;

  const std::string missing = FailingRun(WithDatabase(ServerUrl(), "nao_existe"));
  EXPECT_NE(missing.find("\"nao_existe\" does not exist"), std::string::npos) << missing;

  const LoopbackPort closed(false);
  const std::string down = FailingRun(closed.Url());
  EXPECT_NE(down.find("Connection refused"), std::string::npos) << down;
  EXPECT_EQ(down.find("segredo-da-porta"), std::string::npos) << down;
}

TEST_F(PostgresEngineTest, ThePasswordFileAndTheEnvironmentFillInWhatTheUrlLeavesOut) {
  const std::string url = database->Url();
  const TextSpan span = PasswordSpans(url).at(0);
  const std::string password = url.substr(span.Begin, span.End - span.Begin);
  const std::string withoutPassword = url.substr(0, span.Begin - 1) + url.substr(span.End);
  const auto passwordFile = engines::ScratchFolder() / "pgpass";
  std::ofstream(passwordFile) << "*:*:*:*:" << password << "\n";
  std::filesystem::permissions(passwordFile, std::filesystem::perms::owner_read);
  setenv("PGPASSFILE", passwordFile.c_str(), 1);
  const Outcome fromFile =
      RunKdr({"db", "init", "--db", withoutPassword}, engines::ScratchFolder());
  unsetenv("PGPASSFILE");
  std::filesystem::remove(passwordFile);
  EXPECT_EQ(fromFile.Status, 0) << fromFile.Err;

  setenv("PGPASSWORD", password.c_str(), 1);
  setenv("PGDATABASE", url.substr(url.rfind('/') + 1).c_str(), 1);
  const std::string noDatabase = withoutPassword.substr(0, withoutPassword.rfind('/'));
  const Outcome fromEnvironment =
      RunKdr({"db", "init", "--db", noDatabase}, engines::ScratchFolder());
  unsetenv("PGPASSWORD");
  unsetenv("PGDATABASE");
  EXPECT_EQ(fromEnvironment.Status, 1);
  EXPECT_NE(fromEnvironment.Err.find("já tem tabelas"), std::string::npos) << fromEnvironment.Err;
}

TEST_F(PostgresEngineTest, ASilentServerTimesOutAndThePasswordNeverShowsInTheProcessList) {
  const LoopbackPort silent(true);
  const std::string url = silent.Url("?connect_timeout=2");
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(KDR_BINARY, KDR_BINARY, "db", "init", "--db", url.c_str(), nullptr);
    _exit(127);
  }
  const auto started = std::chrono::steady_clock::now();
  // The process list as it stands while the command waits for the server; the last look, a
  // moment before it gives up, is long after it started.
  std::string shown;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    std::ifstream commandLine("/proc/" + std::to_string(child) + "/cmdline", std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(commandLine)),
                    std::istreambuf_iterator<char>());
    if (!now.empty()) shown = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_NE(shown.find("--db"), std::string::npos) << "the command ended too early to be seen";
  EXPECT_EQ(shown.find("segredo-da-porta"), std::string::npos) << shown;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(8));
}

TEST_F(PostgresEngineTest, RunsOnlyReadAndStayUsableAfterARefusal) {
  writer->Execute("create table T (ID integer primary key, NOME varchar(20))");
  writer->Execute("insert into T values (1, 'um')");
  const auto reader = OpenDatabase(database->Url(), OpenMode::ReadOnly);
  for (const char* statement :
       {"insert into T values (2, 'dois')", "update T set NOME = 'x'", "commit",
        "set transaction read write", "copy T to stdout",
        "with apagados as (delete from T returning ID) select * from apagados",
        "select * from T for update"}) {
    try {
      reader->Query(statement, {});
      ADD_FAILURE() << "ran: " << statement;
    } catch (const EDatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find("Comando recusado"), std::string::npos)
          << statement << ": " << error.what();
    }
  }
  EXPECT_EQ(reader->Query("select NOME from T", {})->Fields(0).AsString(), "um");
  EXPECT_EQ(writer->Query("select count(*) from T where NOME = 'um'", {})->Fields(0).AsInteger(),
            1);
}

TEST_F(PostgresEngineTest, ErrorsNameTheStatementAndALostConnectionIsSaidPlainly) {
  const auto reader = OpenDatabase(database->Url(), OpenMode::ReadOnly);
  try {
    reader->Query("select * from NAO_EXISTE", {});
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("relation \"nao_existe\" does not exist"),
              std::string::npos)
        << error.what();
  }
  // The server ends the session, as it does when it stops in the middle of a run.
  const std::string name = database->Url().substr(database->Url().rfind('/') + 1);
  writer->Query("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + name +
                    "' and pid <> pg_backend_pid()",
                {});
  try {
    reader->Query("select 1", {});
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("conexão com o servidor PostgreSQL"),
              std::string::npos)
        << error.what();
  }
}

TEST_F(PostgresEngineTest, ValuesKeepTheirTypesExactly) {
  writer->Execute(
      "create table T (VALOR numeric(18,2), DIA date, MOMENTO timestamp, SIGLA char(4), "
      "FOTO bytea, GRANDE bigint)");
  const std::string bytes("\x89PNG\0\x01\xff", 7);
  writer->Prepare("insert into T values (:v, :d, :m, :s, :f, :g)")
      ->Run({Variant(Decimal::Parse("9999999999999999.99", 2)), Variant("2026-03-31"),
             Variant("2026-03-31 18:45:07"), Variant("PR"), Variant(Blob{bytes}),
             Variant(std::int64_t{5000000000})});
  const auto reader = OpenDatabase(database->Url(), OpenMode::ReadOnly);
  const TDateTime day = TDateTime::EncodeDate(2026, 3, 31);
  const auto row = reader->Query(
      "select valor, Dia, MOMENTO, SIGLA, FOTO, GRANDE, VALOR - 9999999999999990 as RESTO from T "
      "where DIA = :dia and MOMENTO > :dia and cast(MOMENTO as date) = :dia",
      {Variant(day)});
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("VALOR").AsString(), "9999999999999999,99");
  EXPECT_EQ(row->FieldByName("valor").DataType(), TFieldType::ftFMTBcd);
  EXPECT_EQ(row->FieldByName("DIA").DataType(), TFieldType::ftDate);
  EXPECT_EQ(row->FieldByName("MOMENTO").AsString(), "31/03/2026 18:45:07");
  EXPECT_EQ(row->FieldByName("SIGLA").AsString(), "PR");
  EXPECT_EQ(row->FieldByName("FOTO").AsBytes(), bytes);
  EXPECT_EQ(row->FieldByName("GRANDE").AsLargeInt(), 5000000000);
  EXPECT_EQ(row->FieldByName("RESTO").AsString(), "9,9900");
}

TEST_F(PostgresEngineTest, AFailedBulkInsertIsRaisedBeforeTheCommitAndLeavesNothing) {
  writer->Execute("create table T (ID integer primary key)");
  writer->BeginTransaction();
  try {
    const auto insert = writer->Prepare("insert into T values (:id)");
    for (int id = 1; id <= 1000; ++id) insert->Run({Variant(id == 700 ? 300 : id)});
    writer->Commit();
    ADD_FAILURE() << "the duplicate key was committed";
  } catch (const EDatabaseError& error) {
    writer->Rollback();
    EXPECT_NE(std::string(error.what()).find("duplicate key"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("insert into T"), std::string::npos) << error.what();
  }
  EXPECT_EQ(writer->Query("select count(*) from T", {})->Fields(0).AsInteger(), 0);
}

TEST_F(PostgresEngineTest, DbInitSaysWhatItNeeds) {
  writer->Execute("create role kdr_leitor login password 'leitor'");
  const std::string reader = WithPassword(database->Url(), "leitor");
  const std::string asReader = reader.substr(0, reader.find("://") + 3) + "kdr_leitor" +
                               reader.substr(reader.find(':', reader.find("://") + 3));
  const Outcome refused = RunKdr({"db", "init", "--db", asReader}, engines::ScratchFolder());
  writer->Execute("drop role kdr_leitor");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("permission denied for schema public"), std::string::npos)
      << refused.Err;
  EXPECT_NE(refused.Err.find("precisa poder criar tabelas"), std::string::npos) << refused.Err;

  ASSERT_EQ(RunKdr({"db", "init", "--db", database->Url()}, engines::ScratchFolder()).Status, 0);
  const Outcome again = RunKdr({"db", "init", "--db", database->Url()}, engines::ScratchFolder());
  EXPECT_EQ(again.Status, 1);
  EXPECT_NE(again.Err.find("já tem tabelas"), std::string::npos) << again.Err;
}

}  // namespace
