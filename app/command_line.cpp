/*
 * Checks option values and turns the outcome of parsing a command line into an exit code. The
 * validators follow CLI11's convention: an empty string accepts the value, any other text is the
 * reason for refusal. ParseOrExit puts that reason on one stderr line, after first checking the
 * command word itself.
 */
#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kb::app {

namespace fs = std::filesystem;

namespace {

// A value as a message repeats it: short, on one line, in quotes.
std::string Quoted(const std::string& text) {
  // At most 40 bytes of the value are kept, so a 50-byte value shows its first 40 and three dots.
  std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
  // The cast matters where char is signed: bytes of UTF-8 text would be negative there and all
  // become question marks.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return "\"" + shown + "\"";
}

std::string Given(const std::string& text) {
  return ", got " + Quoted(text);
}

}  // namespace

std::string ExitCodesText() {
  return "Exit codes: " + std::to_string(kExitOk) + " done; " + std::to_string(kExitCannot) +
         " the command could not do its work; " + std::to_string(kExitLoadFailed) +
         " the game's data did not load; " + std::to_string(kExitCannotWrite) +
         " an output file could not be written; " + std::to_string(kExitUsage) + " a wrong command line.";
}

CLI::Validator WholeNumber(std::uint64_t min, std::uint64_t max) {
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        const std::string expected = "expected a whole number from " + range + Given(text);
        // The largest 64-bit value has 20 digits. Longer text is refused even when it is only
        // leading zeros before a small number.
        if (text.empty() || text.size() > 20) return expected;
        std::uint64_t value = 0;
        for (char c : text) {
          if (c < '0' || c > '9') return expected;
          const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
          // Tests before multiplying, since unsigned overflow would wrap silently into a plausible
          // value. After 1844674407370955161 a digit 5 still fits (the limit is that same number),
          // while a 6 lowers the limit to 1844674407370955160 and is refused.
          if (value > (UINT64_MAX - digit) / 10) return expected;
          value = value * 10 + digit;
        }
        if (value < min || value > max) return expected;
        return {};
      },
      range);
}

CLI::Validator DataFolderPath() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "expected a folder, got an empty path";
        std::error_code ec;
        const fs::path given(text);
        if (fs::exists(given, ec)) {
          if (!fs::is_directory(given, ec)) return text + " is not a folder";
          return {};
        }
        // It will be made: whatever stands nearest above it must be a folder.
        fs::path above = fs::absolute(given, ec).parent_path();
        // Climbs to the nearest existing ancestor: for /a/b/c with only /a present it tries /a/b,
        // then stops at /a. A root is its own parent, which the last condition needs to end the
        // loop.
        while (!above.empty() && !fs::exists(above, ec) && above != above.parent_path())
          above = above.parent_path();
        if (!fs::is_directory(above, ec))
          return text + " cannot be made: " + above.string() + " is not a folder";
        return {};
      },
      "FOLDER");
}

CLI::Validator OutputFilePath() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "expected a file, got an empty path";
        std::error_code ec;
        const fs::path given(text);
        if (fs::is_directory(given, ec)) return text + " is a folder";
        return {};
      },
      "FILE");
}

void AddVerboseOption(CLI::App& command, bool& verbose) {
  command.add_flag("--verbose", verbose,
                   "Print the whole engine log on the console; without it the console shows its warnings "
                   "and errors only (the whole log is always in <data>/logs/kickback.log)");
}

namespace {

// A first word that is no option and no command: the commands there are, by name.
std::string UnknownCommand(CLI::App& app, int argc, char** argv) {
  // Options, --help among them, are left to the parser.
  if (argc < 2 || argv[1][0] == '-') return {};
  const std::string word = argv[1];
  const std::vector<CLI::App*> commands = app.get_subcommands({});
  std::string names;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i]->get_name() == word) return {};
    // Joins the names as "a, b and c".
    names += (i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + commands[i]->get_name();
  }
  return Quoted(word) + " is not a command; the commands are " + names;
}

}  // namespace

int ParseOrExit(CLI::App& app, int argc, char** argv) {
  app.footer(ExitCodesText());
  // Help asked of a command prints that command's own footer, so each one needs the text.
  for (CLI::App* command : app.get_subcommands({})) command->footer(ExitCodesText());
  if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty()) {
    std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(), unknown.c_str());
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help and version exceptions derive from ParseError, so they must be caught before it or
    // they would end as usage errors.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(), e.what());
    return kExitUsage;
  }
  // No exit code is negative, so the caller can tell "go on" from kExitOk, which is 0.
  return -1;
}

}  // namespace kb::app
