// The Firebird engine: its URLs, its types, read-only runs, and the faults a user meets. The
// tests that need Firebird run when scripts/firebird-server has started one (KDR_TEST_FIREBIRD);
// they are skipped otherwise, unless KDR_TEST_REQUIRE_SERVERS=1 makes that a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>

#include "Exception.h"
#include "data/DatabaseEngine.h"
#include "data/FirebirdUrl.h"
#include "support/KdrProcess.h"

namespace {

namespace fs = std::filesystem;

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  ADD_FAILURE() << "no exception";
  return "";
}

TEST(FirebirdUrl, ServerUrlsGiveCredentialsHostPortAndPath) {
  const auto url =
      FirebirdUrl::Parse("firebird://sysdba:p%40ss%3Aw@db.local:3051/var/dados/kdr.fdb");
  EXPECT_EQ(url.User, "sysdba");
  EXPECT_EQ(url.Password, "p@ss:w");
  EXPECT_EQ(url.AttachName(), "db.local/3051:/var/dados/kdr.fdb");
  EXPECT_EQ(FirebirdUrl::Parse("firebird://h/C:/dados/kdr.fdb").AttachName(), "h:C:/dados/kdr.fdb");
  EXPECT_EQ(FirebirdUrl::Parse("firebird://h/escritorio").AttachName(), "h:escritorio");
  EXPECT_EQ(FirebirdUrl::Parse("firebird://h/x.fdb?connect_timeout=3").ConnectTimeoutSeconds, 3);

  const auto local = FirebirdUrl::Parse("firebird:///tmp/kdr.fdb");
  EXPECT_TRUE(local.Embedded());
  EXPECT_EQ(local.AttachName(), "/tmp/kdr.fdb");
}

TEST(FirebirdUrl, MalformedUrlsAreRefusedWithoutShowingThePassword) {
  for (const char* bad :
       {"firebird://u:segredo@h:porta/x.fdb", "firebird://u:segredo@h", "firebird://u:segredo@h/",
        "firebird://u:segredo@h/x.fdb?connect_timeout=0", "firebird://u:segredo@h/x.fdb?ssl=1",
        "firebird://u:segredo%zz@h/x.fdb", "firebird://u:segredo@:3050/x.fdb"}) {
    const std::string message = MessageOf([&] { OpenDatabase(bad, OpenMode::ReadOnly); });
    EXPECT_FALSE(message.empty()) << bad;
    EXPECT_EQ(message.find("segredo"), std::string::npos) << message;
  }
}

// Opens a loopback port that accepts connections and never answers: a server that hangs.
class SilentPort {
 public:
  SilentPort() : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(FSocket, raw, length) != 0 || ::listen(FSocket, 4) != 0 ||
        ::getsockname(FSocket, raw, &length) != 0) {
      ADD_FAILURE() << "no loopback port";
    }
    FPort = ntohs(address.sin_port);
  }
  ~SilentPort() { ::close(FSocket); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  std::string Port() const { return std::to_string(FPort); }
  int Descriptor() const { return FSocket; }

 private:
  int FSocket;
  int FPort = 0;
};

TEST(FirebirdUrl, ThePasswordIsNotInTheProcessTitle) {
  const SilentPort server;
  const std::string url =
      "firebird://sysdba:segredo@127.0.0.1:" + server.Port() + "/x.fdb?connect_timeout=2";
  std::vector<std::string> arguments = {KDR_BINARY, "run", "KdrTeste", "--db", url, "--quiet"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
    ::execv(KDR_BINARY, argv.data());
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // waiting for the server
  const std::string title = ReadFile("/proc/" + std::to_string(child) + "/cmdline");
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_NE(title.find("firebird://sysdba:*******@127.0.0.1"), std::string::npos) << title;
  EXPECT_EQ(title.find("segredo"), std::string::npos) << title;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Relays loopback connections to a port until Cut: a server that goes away in the middle.
class CuttableRelay {
 public:
  explicit CuttableRelay(int target) : FTarget(target) {
    FThread = std::thread([this] { Serve(); });
  }
  ~CuttableRelay() {
    Cut();
    FThread.join();
  }
  CuttableRelay(const CuttableRelay&) = delete;
  CuttableRelay& operator=(const CuttableRelay&) = delete;
  std::string Port() const { return FListener.Port(); }
  void Cut() { FCut = true; }

 private:
  void Serve() {
    std::vector<pollfd> ends = {{FListener.Descriptor(), POLLIN, 0}};
    while (!FCut) {
      ::poll(ends.data(), ends.size(), 50);
      if ((ends[0].revents & POLLIN) != 0) {
        const int client = ::accept(FListener.Descriptor(), nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(FTarget));
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ends.push_back({client, POLLIN, 0});
        ends.push_back({server, POLLIN, 0});
      }
      for (std::size_t i = 1; i < ends.size(); ++i) {
        if ((ends[i].revents & POLLIN) == 0) continue;
        char bytes[65536];
        const ssize_t count = ::read(ends[i].fd, bytes, sizeof bytes);
        const int partner = ends[i % 2 == 1 ? i + 1 : i - 1].fd;
        if (count > 0) {
          ::write(partner, bytes, static_cast<std::size_t>(count));
        } else {
          ::close(std::exchange(ends[i].fd, -1));  // poll skips it from now on
        }
      }
    }
    for (std::size_t i = 1; i < ends.size(); ++i) {
      if (ends[i].fd >= 0) ::close(ends[i].fd);
    }
  }

  SilentPort FListener;  // accepts; Serve answers
  int FTarget;
  std::atomic<bool> FCut{false};
  std::thread FThread;
};

// --- with Firebird --------------------------------------------------------------------------

// A scratch folder for embedded files; the server's URL prefix when one runs.
class FirebirdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* prefix = std::getenv("KDR_TEST_FIREBIRD");
    if (prefix == nullptr || *prefix == '\0') {
      const char* require = std::getenv("KDR_TEST_REQUIRE_SERVERS");
      if (require != nullptr && std::string(require) == "1") {
        FAIL() << "KDR_TEST_FIREBIRD is not set (scripts/firebird-server start)";
      }
      GTEST_SKIP() << "no Firebird: set KDR_TEST_FIREBIRD (scripts/firebird-server start)";
    }
    server = prefix;
    scratch = fs::temp_directory_path() /
              ("kdr-fb-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
  }
  void TearDown() override {
    if (!scratch.empty()) fs::remove_all(scratch);
    for (const auto& file : serverFiles) fs::remove(file);
  }

  std::string Embedded(const std::string& name) const {
    return "firebird://" + (scratch / name).string();
  }
  // A database file on the server, removed after the test.
  std::string OnServer(const std::string& name) {
    const std::string file = std::to_string(::getpid()) + "-" + name;
    serverFiles.push_back(FirebirdUrl::Parse(server).Path + "/" + file);
    return server + "/" + file;
  }
  std::string WithPassword(const std::string& url, const std::string& password) const {
    const FirebirdUrl parts = FirebirdUrl::Parse(url);
    return "firebird://" + parts.User + ":" + password + "@" + parts.Host + ":" + parts.Port +
           parts.Path;
  }

  std::string server;
  fs::path scratch;
  std::vector<std::string> serverFiles;
};

TEST_F(FirebirdTest, ValuesComeBackInTheirOwnTypesAndExactly) {
  auto db = OpenDatabase(Embedded("tipos.fdb"), OpenMode::ReadWriteCreate);
  db->ExecuteScript(
      "create table T (ID integer not null primary key, VALOR numeric(18,2), DIA date,"
      " MOMENTO timestamp, SIGLA char(4), NOME varchar(5), FOTO blob, GRANDE bigint);"
      " -- a comment; with a semicolon\n");
  std::string picture(70000, '\0');  // more than one blob segment, with zero bytes
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  db->Execute(
      "insert into T values (:id, :valor, :dia, :momento, :sigla, :nome, :foto, :id * 1000000000)",
      {Variant(std::int64_t{1}), Variant(Decimal(999999999999999999, 2)),
       Variant(TDateTime::EncodeDate(2026, 3, 1)),
       Variant(TDateTime::EncodeDateTime(2026, 3, 31, 23, 59, 58)), Variant("SP"), Variant("São"),
       Variant(Blob{picture})});
  db->Execute("insert into T (ID, VALOR) values (2, '0.10')");

  auto rows = db->Query(
      "select id as Id, valor, dia, momento, sigla, nome, foto, grande"
      " from T where DIA between :d and :d or ID = 2 order by ID",
      {Variant(TDateTime::EncodeDate(2026, 3, 1))});
  ASSERT_EQ(rows->RecordCount(), 2);
  EXPECT_EQ(rows->FieldByName("id").DataType(), TFieldType::ftInteger);
  EXPECT_EQ(rows->FieldByName("GRANDE").DataType(), TFieldType::ftLargeint);
  EXPECT_EQ(rows->FieldByName("Valor").DataType(), TFieldType::ftFMTBcd);
  EXPECT_EQ(rows->FieldByName("VALOR").Scale(), 2);
  EXPECT_EQ(rows->FieldByName("DIA").DataType(), TFieldType::ftDate);
  EXPECT_EQ(rows->FieldByName("MOMENTO").DataType(), TFieldType::ftDateTime);
  EXPECT_EQ(rows->FieldByName("NOME").Size(), 5);
  EXPECT_EQ(rows->FieldByName("FOTO").DataType(), TFieldType::ftBlob);

  EXPECT_EQ(rows->FieldByName("VALOR").Value().AsDecimal(2).Unscaled(), 999999999999999999);
  EXPECT_EQ(rows->FieldByName("VALOR").AsString(), "9999999999999999,99");
  EXPECT_EQ(rows->FieldByName("DIA").AsString(), "01/03/2026");
  EXPECT_EQ(rows->FieldByName("MOMENTO").AsString(), "31/03/2026 23:59:58");
  EXPECT_EQ(rows->FieldByName("SIGLA").AsString(), "SP");  // CHAR(4) without its padding
  EXPECT_EQ(rows->FieldByName("NOME").AsString(), "São");
  EXPECT_EQ(rows->FieldByName("FOTO").AsBytes(), picture);
  EXPECT_EQ(rows->FieldByName("GRANDE").AsLargeInt(), 1000000000);
  rows->Next();
  EXPECT_EQ(rows->FieldByName("VALOR").AsString(), "0,10");
  EXPECT_TRUE(rows->FieldByName("DIA").IsNull());
}

TEST_F(FirebirdTest, ARunOnlyReadsAndNeverCreatesTheDatabase) {
  const std::string url = Embedded("leitura.fdb");
  OpenDatabase(url, OpenMode::ReadWriteCreate)->ExecuteScript("create table T (ID integer);");
  auto run = OpenDatabase(url, OpenMode::ReadOnly);
  for (const char* writing : {"insert into T values (1)", "delete from T", "drop table T",
                              "create table U (ID integer)"}) {
    const std::string message = MessageOf([&] { run->Execute(writing); });
    EXPECT_NE(message.find("Comando recusado"), std::string::npos) << message;
  }
  EXPECT_EQ(run->Query("select count(*) from T", {})->Fields(0).AsLargeInt(), 0);
  EXPECT_EQ(run->TableNames(), std::vector<std::string>{"T"});
  const std::string missingTable = MessageOf([&] { run->Query("select * from NADA", {}); });
  EXPECT_NE(missingTable.find("NADA"), std::string::npos) << missingTable;

  const std::string missing =
      MessageOf([&] { OpenDatabase(Embedded("nao-existe.fdb"), OpenMode::ReadOnly); });
  EXPECT_NE(missing.find("não existe"), std::string::npos) << missing;
  EXPECT_FALSE(fs::exists(scratch / "nao-existe.fdb"));
}

TEST_F(FirebirdTest, ServerFaultsEndInAClearMessageWithoutThePassword) {
  const FirebirdUrl parts = FirebirdUrl::Parse(server);
  const std::string wrong = MessageOf(
      [&] { OpenDatabase(WithPassword(OnServer("x.fdb"), "errada"), OpenMode::ReadWriteCreate); });
  EXPECT_NE(wrong.find("senha recusados"), std::string::npos) << wrong;
  EXPECT_EQ(wrong.find(parts.Password), std::string::npos);
  EXPECT_EQ(wrong.find("errada"), std::string::npos);

  const std::string missing =
      MessageOf([&] { OpenDatabase(OnServer("ausente.fdb"), OpenMode::ReadOnly); });
  EXPECT_NE(missing.find("não existe"), std::string::npos) << missing;
  EXPECT_EQ(missing.find(parts.Password), std::string::npos);

  // A port where nothing listens, and one that accepts but never answers.
  const SilentPort silent;
  const std::string credentials = "firebird://" + parts.User + ":" + parts.Password + "@";
  for (const std::string& url :
       {credentials + "127.0.0.1:1/x.fdb",
        credentials + "127.0.0.1:" + silent.Port() + "/x.fdb?connect_timeout=1"}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string down = MessageOf([&] { OpenDatabase(url, OpenMode::ReadOnly); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(down.find("Não foi possível conectar"), std::string::npos) << down;
    EXPECT_EQ(down.find(parts.Password), std::string::npos);
  }
}

TEST_F(FirebirdTest, AServerThatGoesAwayInTheMiddleOfARunIsNamed) {
  const std::string url = OnServer("relay.fdb");
  OpenDatabase(url, OpenMode::ReadWriteCreate)->ExecuteScript("create table T (ID integer);");
  const FirebirdUrl parts = FirebirdUrl::Parse(url);
  CuttableRelay relay(std::stoi(parts.Port));
  auto run = OpenDatabase(
      "firebird://" + parts.User + ":" + parts.Password + "@127.0.0.1:" + relay.Port() + parts.Path,
      OpenMode::ReadOnly);
  EXPECT_EQ(run->Query("select count(*) from T", {})->Fields(0).AsLargeInt(), 0);
  relay.Cut();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string lost = MessageOf([&] { run->Query("select count(*) from T", {}); });
  EXPECT_NE(lost.find("foi perdida"), std::string::npos) << lost;
  EXPECT_EQ(lost.find(parts.Password), std::string::npos);
}

// kdr db demo and a report on an embedded and on a server database give SQLite's document.
TEST_F(FirebirdTest, DemoAndReportMatchSqlite) {
  const std::vector<std::string> report = {"run",      "KdrProtocolo",
                                           "-p",       "pDataInicial=01/01/2026",
                                           "-p",       "pDataFinal=31/12/2026",
                                           "--format", "json",
                                           "-o",       "-",
                                           "--db"};
  const auto documentOf = [&](const std::string& url) {
    const Outcome demo = RunKdr({"db", "demo", "--db", url, "--size", "40"}, scratch);
    EXPECT_EQ(demo.Status, 0) << demo.Err;
    std::vector<std::string> arguments = report;
    arguments.push_back(url);
    const Outcome run = RunKdr(arguments, scratch);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
  };
  const std::string expected = documentOf("sqlite:" + (scratch / "demo.sqlite").string());
  ASSERT_FALSE(nlohmann::json::parse(expected)["pages"].empty());
  EXPECT_EQ(documentOf(Embedded("demo.fdb")), expected);
  EXPECT_EQ(documentOf(OnServer("demo.fdb")), expected);

  // A second demo on the same database is refused and changes nothing.
  const Outcome again = RunKdr({"db", "demo", "--db", Embedded("demo.fdb")}, scratch);
  EXPECT_EQ(again.Status, 1);
  EXPECT_NE(again.Err.find("já tem tabelas"), std::string::npos) << again.Err;
}

}  // namespace
