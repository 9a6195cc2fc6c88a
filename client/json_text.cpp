#include "json_text.h"

#include <iterator>
#include <map>
#include <vector>

#include "input_error.h"

namespace kelvra_client {
namespace {

using nlohmann::json;

// Iterates over the text for the parser and remembers the last character it
// read, so that the builder below knows where the parser is.
struct Tracking_Iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at;
    const char** last_read;

    reference operator*() const {
        *last_read = at;
        return *at;
    }
    Tracking_Iterator& operator++() {
        ++at;
        return *this;
    }
    Tracking_Iterator operator++(int) {
        Tracking_Iterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const Tracking_Iterator& o) const { return at == o.at; }
    bool operator!=(const Tracking_Iterator& o) const { return at != o.at; }
};

// Builds the document like the library's own DOM parser, but refuses what
// that parser lets through silently: a key given twice in one object (it
// would keep the last) and nesting deeper than any client file needs.
class Strict_Dom_Builder : public nlohmann::detail::json_sax_dom_parser<json> {
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

  public:
    Strict_Dom_Builder(json& doc, const char* text, const char** last_read, std::size_t max_nesting)
        : Base(doc), counted_(text), last_read_(last_read), max_nesting_(max_nesting) {}

    bool start_object(std::size_t n) {
        enter();
        levels_.push_back({true, {}, {}, 0});
        return Base::start_object(n);
    }
    bool end_object() {
        leave();
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        enter();
        levels_.push_back({false, {}, {}, 0});
        return Base::start_array(n);
    }
    bool end_array() {
        leave();
        return Base::end_array();
    }
    bool key(json::string_t& k) {
        Level& level = levels_.back();
        const std::size_t line = current_line();
        const auto first = level.keys.emplace(k, line);
        if (!first.second)
            throw InputError(path_to(levels_.size() - 1) + "/" + pointer_token(k),
                             "key given twice in one object (lines " +
                                 std::to_string(first.first->second) + " and " +
                                 std::to_string(line) + ")");
        level.key = k;
        return Base::key(k);
    }
    // A value inside an array moves the index that paths use on.
    bool null() { return value(Base::null()); }
    bool boolean(bool v) { return value(Base::boolean(v)); }
    bool number_integer(json::number_integer_t v) { return value(Base::number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(Base::number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return value(Base::number_float(v, s));
    }
    bool string(json::string_t& v) { return value(Base::string(v)); }

  private:
    struct Level {
        bool object;
        std::map<std::string, std::size_t> keys;  // key -> line
        std::string key;                          // the member being read
        std::size_t index;                        // the element being read
    };

    void enter() {
        if (levels_.size() >= max_nesting_)
            throw InputError(path_to(levels_.size()),
                             "nested deeper than " + std::to_string(max_nesting_) + " levels");
    }
    void leave() {
        levels_.pop_back();
        value(true);
    }
    bool value(bool ok) {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
        return ok;
    }
    // The JSON pointer of the value being read at depth n.
    std::string path_to(std::size_t n) const {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            const Level& level = levels_[i];
            out += "/" + (level.object ? pointer_token(level.key) : std::to_string(level.index));
        }
        return out;
    }
    // The line of the character the parser read last (a key's closing quote).
    std::size_t current_line() {
        for (; counted_ < *last_read_; ++counted_) line_ += *counted_ == '\n';
        return line_;
    }

    const char* counted_;
    const char** last_read_;
    std::size_t max_nesting_;
    std::size_t line_ = 1;
    std::vector<Level> levels_;
};

}  // namespace

json json_from_text(const std::string& text, const char* what, std::size_t max_bytes,
                    std::size_t max_nesting) {
    if (text.size() > max_bytes)
        throw InputError("", std::string(what) + " is at most " + std::to_string(max_bytes) +
                                 " bytes; this one has " + std::to_string(text.size()));
    // The parser ends its input at a NUL byte: whatever follows would pass
    // unread, so a NUL anywhere is refused where it is.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < nul; ++i) {
            column = text[i] == '\n' ? 1 : column + 1;
            line += text[i] == '\n';
        }
        throw InputError("", "malformed JSON: a NUL byte at line " + std::to_string(line) +
                                 ", column " + std::to_string(column) + " (JSON text holds none)");
    }
    json doc;
    const char* last_read = text.data();
    Strict_Dom_Builder builder(doc, text.data(), &last_read, max_nesting);
    const Tracking_Iterator begin{text.data(), &last_read};
    const Tracking_Iterator end{text.data() + text.size(), &last_read};
    try {
        json::sax_parse(begin, end, &builder);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
        throw InputError("", std::string("malformed JSON: ") + e.what());
    }
    return doc;
}

}  // namespace kelvra_client
