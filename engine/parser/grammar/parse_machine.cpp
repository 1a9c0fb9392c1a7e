#include "parser/grammar/parse_machine.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "lalr_machine.hpp"
#include "parser/grammar/parse_session.hpp"

namespace zentrope::parsing {

namespace {

// A code point in lower-case hexadecimal, without leading zeros.
std::string lower_hex(unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return digits;
}

// A token text between double quotes, with backslashes and quotes escaped and
// control characters written out, so the message stays one printable line.
void append_quoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\u{" + lower_hex(byte) + "}";
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // U+0080 to U+009F, the C1 controls.
            out += "\\u{" + lower_hex(static_cast<unsigned char>(text[i + 1])) + "}";
            ++i;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    out.push_back('"');
}

void append_expected(std::string& out, const std::vector<std::string_view>& expected) {
    out += "expected: [";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0) out += ", ";
        out.push_back('"');
        out += expected[i];
        out.push_back('"');
    }
    out += "]";
}

struct StructuralText {
    std::string operator()(const InvalidToken& e) const {
        return "InvalidToken { location: " + std::to_string(e.location) + " }";
    }
    std::string operator()(const UnrecognizedEof& e) const {
        std::string out = "UnrecognizedEof { location: " + std::to_string(e.location) + ", ";
        append_expected(out, e.expected);
        return out + " }";
    }
    std::string operator()(const UnrecognizedToken& e) const {
        std::string out = "UnrecognizedToken { token: (" + std::to_string(e.start) + ", Token(" +
                          std::to_string(e.pattern) + ", ";
        append_quoted(out, e.text);
        out += "), " + std::to_string(e.end) + "), ";
        append_expected(out, e.expected);
        return out + " }";
    }
};

}  // namespace

std::string structural_text(const ParseMachineError& error) { return std::visit(StructuralText{}, error); }

namespace {

// A machine with its session.  Making one builds a stack of 200 empty
// entries, which costs as much as reading a short formula, so each thread
// keeps one between parses.
struct Machine {
    ParseSession session;
    LalrMachine machine{session};
    bool busy = false;
};

MachineResult run(Machine& m, Lexer& lexer) {
    m.session.start(lexer);
    const int status = m.machine.parse();
    if (status == 0 && m.session.result) return std::move(*m.session.result);
    if (m.session.error) return std::move(*m.session.error);
    std::fputs("BUG: the parse machine stopped without a result or an error\n", stderr);
    std::abort();
}

}  // namespace

MachineResult drive_parser(Lexer& lexer) {
    thread_local Machine kept;
    if (kept.busy) {
        // A parse inside a parse on this thread gets a machine of its own.
        Machine fresh;
        return run(fresh, lexer);
    }
    kept.busy = true;
    struct Release {
        Machine& m;
        ~Release() {
            m.busy = false;
            m.session.clear();
        }
    } release{kept};
    return run(kept, lexer);
}

}  // namespace zentrope::parsing
