#include "cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SysUtils.h"
#include "cli/Formats.h"
#include "cli/ParamsDocument.h"
#include "cli/SystemReason.h"
#include "run/UsageError.h"

const char* const kDefaultDatabaseUrl = "sqlite:kdr.sqlite";

const char* const kUsage =
    "uso:\n"
    "  kdr list                                  relatórios disponíveis\n"
    "  kdr describe RELATORIO                    parâmetros, operações e seções\n"
    "  kdr run RELATORIO [opções]                executa um relatório\n"
    "  kdr db init [--db URL]                    cria as tabelas num banco vazio\n"
    "  kdr db demo [--db URL] [--size N]         tabelas e dados de demonstração (N protocolos)\n"
    "  kdr serve [--db URL] [--bind ENDEREÇO] [--port N]\n"
    "                                            formulário e visualização no navegador\n"
    "\n"
    "opções de run:\n"
    "  --db URL            sqlite:ARQUIVO ou postgresql://usuário:senha@servidor:porta/banco\n"
    "                      (padrão: $KDR_DB, senão sqlite:kdr.sqlite), só para leitura\n"
    "  -p NOME=VALOR       valor de um parâmetro (repetível); datas dd/mm/aaaa ou aaaa-mm-dd\n"
    "  --params ARQ.json   objeto JSON de nome para valor (texto ou número)\n"
    "  -o ARQUIVO          saída (- para a saída padrão); png gera ARQUIVO-1.png, ...;\n"
    "                      gravada por inteiro ou não gravada; nunca o próprio banco\n"
    "  --format FORMATO    pdf, png, txt, json ou xlsx (padrão: pela extensão de -o,\n"
    "                      senão txt)\n"
    "  --dpi N             resolução das páginas png (padrão 96)\n"
    "  --quiet             sem barra de progresso\n"
    "\n"
    "bancos Firebird (--db ou KDR_DB):\n"
    "  firebird://USUARIO:SENHA@SERVIDOR:PORTA/caminho/arquivo.fdb   num servidor\n"
    "  firebird:///caminho/arquivo.fdb     arquivo local, pelo motor embutido\n"
    "  db init e db demo criam o arquivo que não existe; run nunca o cria\n"
    "\n"
    "opções de serve:\n"
    "  --bind ENDEREÇO     endereço de escuta (padrão 127.0.0.1, só esta máquina)\n"
    "  --port N            porta (padrão 8080; 0: uma porta livre qualquer)\n"
    "  --time-limit S      segundos que uma execução pode levar (padrão 120)\n"
    "  --runs N            execuções ao mesmo tempo (padrão 2; as demais esperam na fila)\n";

namespace {

// Far beyond any office, and within the demo generator's integer counts.
constexpr long long kMaximumDemoSize = 100'000'000;
// A day is beyond any report; the server's threads bound how many runs it can wait for.
constexpr long long kMaximumSeconds = 86'400;
constexpr int kMaximumRuns = 4;

class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : FArguments(arguments) {}
  bool AtEnd() const { return FNext >= FArguments.size(); }
  const std::string& Take() { return FArguments[FNext++]; }
  const std::string& ValueOf(const std::string& option) {
    if (AtEnd()) throw UsageError("a opção " + option + " precisa de um valor");
    return Take();
  }

 private:
  const std::vector<std::string>& FArguments;
  size_t FNext = 0;
};

long long PositiveNumber(const std::string& option, const std::string& text) {
  const long long value = StrToInt64Def(text, -1);
  if (value <= 0) throw UsageError("valor inválido para " + option + ": " + text);
  return value;
}

std::map<std::string, std::string> ReadParametersFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw UsageError("não foi possível ler " + path + ": " + SystemReason(errno));
  std::ostringstream text;
  text << file.rdbuf();
  try {
    return ParseParamsDocument(text.str());
  } catch (const UsageError& error) {
    throw UsageError(path + ": " + error.what());
  }
}

// An option that names one thing (a file, a database, a format) is given once: a second one is
// more likely a slip than a wish to take the last.
const std::string& Once(const std::optional<std::string>& current, const std::string& option,
                        const std::string& value) {
  if (current) throw UsageError("a opção " + option + " foi informada mais de uma vez");
  return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  ArgumentReader reader(arguments);
  if (reader.AtEnd()) throw UsageError("nenhum comando informado");
  line.Command = reader.Take();
  if (line.Command == "-h" || line.Command == "--help" || line.Command == "help") {
    line.Command = "help";
    return line;
  }
  // `form` is the server's own: the parameter form of a report after values and one event,
  // computed in a process of its own (not in the usage text).
  if (line.Command == "describe" || line.Command == "run" || line.Command == "form") {
    if (reader.AtEnd()) throw UsageError("informe o relatório: kdr " + line.Command + " RELATORIO");
    line.Report = reader.Take();
  } else if (line.Command == "db") {
    if (reader.AtEnd()) throw UsageError("informe init ou demo: kdr db init|demo");
    line.Subcommand = reader.Take();
    if (line.Subcommand != "init" && line.Subcommand != "demo") {
      throw UsageError("subcomando desconhecido: db " + line.Subcommand);
    }
  } else if (line.Command != "list" && line.Command != "serve") {
    throw UsageError("comando desconhecido: " + line.Command);
  }

  std::map<std::string, std::string> fromFile;
  while (!reader.AtEnd()) {
    const std::string option = reader.Take();
    const bool forRun = line.Command == "run";
    if (option == "--db" && line.Command != "list" && line.Command != "describe") {
      line.Database = Once(line.Database, option, reader.ValueOf(option));
    } else if (option == "-p" && forRun) {
      const std::string& assignment = reader.ValueOf(option);
      const auto equals = assignment.find('=');
      if (equals == std::string::npos || equals == 0) {
        throw UsageError("use -p NOME=VALOR (recebido: " + assignment + ")");
      }
      line.Parameters[assignment.substr(0, equals)] = assignment.substr(equals + 1);
    } else if (option == "--params" && forRun) {
      for (auto& [name, value] : ReadParametersFile(reader.ValueOf(option))) {
        fromFile[name] = value;
      }
    } else if (option == "-o" && forRun) {
      line.Output = Once(line.Output, option, reader.ValueOf(option));
      if (line.Output->empty()) throw UsageError("a opção -o precisa de um nome de arquivo");
    } else if (option == "--format" && forRun) {
      line.Format = Once(line.Format, option, reader.ValueOf(option));
      if (!IsDocumentFormat(*line.Format)) {
        throw UsageError("formato desconhecido: " + *line.Format +
                         " (pdf, png, txt, json ou xlsx)");
      }
    } else if (option == "--dpi" && forRun) {
      line.Dpi = static_cast<int>(PositiveNumber(option, reader.ValueOf(option)));
    } else if (option == "--quiet" && (forRun || line.Command == "db")) {
      line.Quiet = true;
    } else if (option == "--bind" && line.Command == "serve") {
      line.Bind = Once(line.Bind, option, reader.ValueOf(option));
    } else if (option == "--port" && line.Command == "serve") {
      const std::string& text = reader.ValueOf(option);
      line.Port = static_cast<int>(text == "0" ? 0 : PositiveNumber(option, text));
      if (*line.Port > 65535) throw UsageError("--port vai de 0 a 65535");
    } else if (option == "--time-limit" && line.Command == "serve") {
      line.TimeLimit = static_cast<int>(
          std::min(PositiveNumber(option, reader.ValueOf(option)), kMaximumSeconds));
    } else if (option == "--runs" && line.Command == "serve") {
      line.Runs = static_cast<int>(PositiveNumber(option, reader.ValueOf(option)));
      if (*line.Runs > kMaximumRuns) {
        throw UsageError("--runs vai até " + std::to_string(kMaximumRuns));
      }
    } else if (option == "--size" && line.Subcommand == "demo") {
      line.Size = PositiveNumber(option, reader.ValueOf(option));
      if (*line.Size > kMaximumDemoSize) {
        throw UsageError("--size vai até " + std::to_string(kMaximumDemoSize) + " protocolos");
      }
    } else {
      throw UsageError("opção inválida para kdr " + line.Command + ": " + option);
    }
  }
  // Values given with -p win over those of a parameters file.
  for (auto& [name, value] : fromFile) line.Parameters.emplace(name, value);
  return line;
}

std::string DatabaseUrl(const CommandLine& commandLine) {
  if (commandLine.Database) return *commandLine.Database;
  if (const char* url = std::getenv("KDR_DB"); url != nullptr && *url != '\0') return url;
  return kDefaultDatabaseUrl;
}
