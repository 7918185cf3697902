/*
 * Turns key-script text into the actions a backend replays. A script goes from loadKeyScript,
 * which reads the file, to parseKeyScript, which cuts it into lines, and on to parseLine, which
 * looks the verb up in kVerbs and has parseArgument convert each argument. The first bad line
 * stops the parse, and the message grows on the way out: the reason, then the line number, then
 * the path. Actions gather in a local list that replaces the caller's only once the whole text has
 * parsed, sorted by frame.
 */
#include "backend/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "core/regular_file.h"

namespace platform {
namespace {

struct NamedKey {
  const char* name;
  UINT vk;
};

// Names are in upper case because virtualKeyFromName raises its input before comparing; a
// lower-case entry would never match. Aliases such as ESC and ESCAPE share one code.
constexpr NamedKey kKeyNames[] = {
    {"BACK", VK_BACK},         {"BACKSPACE", VK_BACK},   {"TAB", VK_TAB},
    {"RETURN", VK_RETURN},     {"ENTER", VK_RETURN},     {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL},   {"CTRL", VK_CONTROL},     {"MENU", VK_MENU},
    {"ALT", VK_MENU},          {"PAUSE", VK_PAUSE},      {"CAPITAL", VK_CAPITAL},
    {"CAPSLOCK", VK_CAPITAL},  {"ESCAPE", VK_ESCAPE},    {"ESC", VK_ESCAPE},
    {"SPACE", VK_SPACE},       {"PRIOR", VK_PRIOR},      {"PAGEUP", VK_PRIOR},
    {"NEXT", VK_NEXT},         {"PAGEDOWN", VK_NEXT},    {"END", VK_END},
    {"HOME", VK_HOME},         {"LEFT", VK_LEFT},        {"UP", VK_UP},
    {"RIGHT", VK_RIGHT},       {"DOWN", VK_DOWN},        {"SNAPSHOT", VK_SNAPSHOT},
    {"INSERT", VK_INSERT},     {"DELETE", VK_DELETE},    {"LSHIFT", VK_LSHIFT},
    {"RSHIFT", VK_RSHIFT},     {"LCONTROL", VK_LCONTROL}, {"RCONTROL", VK_RCONTROL},
    {"LMENU", VK_LMENU},       {"RMENU", VK_RMENU},      {"MULTIPLY", VK_MULTIPLY},
    {"ADD", VK_ADD},           {"SUBTRACT", VK_SUBTRACT}, {"DECIMAL", VK_DECIMAL},
    {"DIVIDE", VK_DIVIDE},     {"NUMLOCK", VK_NUMLOCK},  {"SCROLL", VK_SCROLL},
};

// One row of the verb table. parseLine stores argumentCount values into ScriptAction::args, so the
// count must not exceed that array's three slots. keyArgument sends the arguments through
// virtualKeyFromName instead of the numeric or answer checks.
struct NamedVerb {
  const char* name;
  ScriptVerb verb;
  int argumentCount;
  bool keyArgument;
};

// Names are in lower case, the form findVerb brings a word to. A new verb that takes numbers also
// needs a look at parseArgument, whose default case accepts only sizes from 1 to 16384.
constexpr NamedVerb kVerbs[] = {
    {"down", ScriptVerb::Down, 1, true},         {"up", ScriptVerb::Up, 1, true},
    {"press", ScriptVerb::Press, 1, true},       {"alt", ScriptVerb::Alt, 1, true},
    {"ctrl", ScriptVerb::Ctrl, 1, true},         {"shift", ScriptVerb::Shift, 1, true},
    {"menu", ScriptVerb::Menu, 1, false},        {"minimize", ScriptVerb::Minimize, 0, false},
    {"restore", ScriptVerb::Restore, 0, false},  {"close", ScriptVerb::Close, 0, false},
    {"activate", ScriptVerb::Activate, 0, false}, {"deactivate", ScriptVerb::Deactivate, 0, false},
    {"resize", ScriptVerb::Resize, 2, false},    {"display", ScriptVerb::Display, 3, false},
    {"answer", ScriptVerb::Answer, 1, false},
};

struct NamedAnswer {
  const char* name;
  int id;
};

constexpr NamedAnswer kAnswers[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT},
                                    {"RETRY", IDRETRY},   {"IGNORE", IDIGNORE}, {"YES", IDYES},
                                    {"NO", IDNO}};

std::string upper(std::string_view text) {
  std::string out(text);
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Reads a whole word as decimal, or as hexadecimal after 0x, and leaves `value` alone on failure.
// A leading zero does not mean octal: "010" is ten. `limit` must fit in 32 bits, since the result
// is narrowed after the check.
bool parseNumber(std::string_view text, uint64_t limit, uint32_t& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  uint64_t parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  // A number too big for 64 bits shows up in `ec`, and trailing characters, as in "12a", leave
  // `end` short of the text's end. A minus sign is refused too, because from_chars takes none for
  // an unsigned type.
  if (ec != std::errc() || end != text.data() + text.size() || parsed > limit) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// Splits at white space, which includes the carriage return of a CR LF line ending. The views
// point into `line`, so they last only as long as the text behind it.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Trailing blanks leave `i` equal to `start` at the end of the line, and no empty word is
    // added.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

const NamedVerb* findVerb(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedVerb& v : kVerbs)
    if (lower == v.name) return &v;
  return nullptr;
}

bool parseAnswer(std::string_view word, uint32_t& id) {
  std::string name = upper(word);
  for (const NamedAnswer& a : kAnswers)
    if (name == a.name) {
      id = static_cast<uint32_t>(a.id);
      return true;
    }
  return false;
}

// Cuts the quoted word at 40 characters to keep a message short however long the word is.
std::string quoted(std::string_view text) { return "\"" + std::string(text.substr(0, 40)) + "\""; }

// One argument of a verb; a message for the user on failure.
bool parseArgument(const NamedVerb& verb, int index, std::string_view word, uint32_t& value, std::string& why) {
  if (verb.keyArgument) {
    if (virtualKeyFromName(word, value)) return true;
    why = "unknown key " + quoted(word);
    return false;
  }
  switch (verb.verb) {
    case ScriptVerb::Menu:
      if (parseNumber(word, 0xFFFF, value)) return true;
      why = "menu command must be a number from 0 to 65535, not " + quoted(word);
      return false;
    case ScriptVerb::Answer:
      if (parseAnswer(word, value)) return true;
      why = "unknown answer " + quoted(word) + " (OK, CANCEL, YES, NO, ABORT, RETRY, IGNORE)";
      return false;
    case ScriptVerb::Display:
      if (index == 2) {
        if (parseNumber(word, 32, value) && (value == 8 || value == 16 || value == 24 || value == 32)) return true;
        why = "bits per pixel must be 8, 16, 24 or 32, not " + quoted(word);
        return false;
      }
      // Width and height, arguments 0 and 1 of a display action, obey the same size rule as those
      // of resize.
      [[fallthrough]];
    default:
      // parseNumber knows only an upper limit, so zero is turned away here.
      if (parseNumber(word, 16384, value) && value > 0) return true;
      why = "size must be a number from 1 to 16384, not " + quoted(word);
      return false;
  }
}

bool parseLine(std::string_view line, int lineNumber, std::vector<ScriptAction>& actions, std::string& why) {
  // A '#' starts a comment anywhere in the line, even inside a word.
  size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> w = words(line);
  // A blank or comment-only line is valid and adds no action, yet parseKeyScript still counts it.
  if (w.empty()) return true;
  ScriptAction action;
  action.line = lineNumber;
  if (!parseNumber(w[0], 0x7FFFFFFF, action.frame)) {
    why = "expected a frame number first, found " + quoted(w[0]);
    return false;
  }
  if (w.size() < 2) {
    why = "missing action after the frame number";
    return false;
  }
  const NamedVerb* verb = findVerb(w[1]);
  if (!verb) {
    why = "unknown action " + quoted(w[1]);
    return false;
  }
  // The frame number and the verb are not arguments: "12 resize 640 480" has four words, which
  // leaves the two that resize takes.
  if (static_cast<int>(w.size()) - 2 != verb->argumentCount) {
    why = "action \"" + std::string(verb->name) + "\" takes " + std::to_string(verb->argumentCount) +
          " argument(s), found " + std::to_string(w.size() - 2);
    return false;
  }
  action.verb = verb->verb;
  for (int i = 0; i < verb->argumentCount; ++i)
    if (!parseArgument(*verb, i, w[2 + i], action.args[i], why)) return false;
  // Reached only when every argument has converted, so a half-filled action never enters the list.
  actions.push_back(action);
  return true;
}

}  // namespace

// Tries the forms in a fixed order: single letter or digit, function key, numeric keypad, table
// name, then plain number. The order decides what "7" means: the digit key, code 0x37. Code 7
// itself has to be written "07" or "0x07".
bool virtualKeyFromName(std::string_view name, UINT& vk) {
  std::string key = upper(name);
  if (key.size() == 1 && (std::isupper(static_cast<unsigned char>(key[0])) ||
                          std::isdigit(static_cast<unsigned char>(key[0])))) {
    // Virtual-key codes of letters and digits equal their upper-case ASCII codes.
    vk = static_cast<UINT>(key[0]);
    return true;
  }
  if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    uint32_t n = 0;
    if (parseNumber(std::string_view(key).substr(1), 24, n) && n >= 1) {
      // The F codes are consecutive, so F5 becomes VK_F1 + 4. F25 is over the limit, finds no
      // table entry either and ends as unknown.
      vk = VK_F1 + n - 1;
      return true;
    }
  }
  if (key.rfind("NUMPAD", 0) == 0 && key.size() == 7 && std::isdigit(static_cast<unsigned char>(key[6]))) {
    vk = VK_NUMPAD0 + static_cast<UINT>(key[6] - '0');
    return true;
  }
  for (const NamedKey& k : kKeyNames)
    if (key == k.name) {
      vk = k.vk;
      return true;
    }
  if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0]))) {
    uint32_t n = 0;
    if (parseNumber(name, 254, n) && n >= 1) {
      vk = n;
      return true;
    }
  }
  return false;
}

bool parseKeyScript(std::string_view text, std::vector<ScriptAction>& actions, std::string& error) {
  std::vector<ScriptAction> parsed;
  int lineNumber = 0;
  size_t pos = 0;
  // With `<=`, empty text counts as one blank line and gives an empty script that succeeds. After
  // the last line `pos` becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::string why;
    if (!parseLine(text.substr(pos, end - pos), lineNumber, parsed, why)) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    }
    pos = end + 1;
  }
  // The headless backend stops at the first action whose frame has not come, so a later frame
  // placed earlier would hold back those behind it. The sort is stable to keep actions of one
  // frame in script order.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
  actions = std::move(parsed);
  return true;
}

// Each way the read can fail has its own message. `actions` changes only on success.
bool loadKeyScript(const std::string& path, std::vector<ScriptAction>& actions, std::string& error) {
  // 4 << 20 is 4194304 bytes, the 4 MiB named in the TooLarge message; change both together.
  constexpr size_t kMaxScript = 4 << 20;
  std::vector<uint8_t> bytes;
  switch (readRegularFile(path.c_str(), kMaxScript, bytes)) {
    case FileReadError::None: break;
    case FileReadError::CannotOpen: error = path + ": cannot open the key script"; return false;
    case FileReadError::NotRegular: error = path + ": the key script is not a regular file"; return false;
    case FileReadError::TooLarge: error = path + ": key script larger than 4 MiB"; return false;
    case FileReadError::CannotRead: error = path + ": cannot read the key script"; return false;
  }
  std::string text(bytes.begin(), bytes.end());
  // A zero byte marks the file as binary, and it is refused before a line is parsed.
  if (text.find('\0') != std::string::npos) {
    error = path + ": not a text file";
    return false;
  }
  std::string why;
  if (!parseKeyScript(text, actions, why)) {
    error = path + ", " + why;
    return false;
  }
  return true;
}

}  // namespace platform
