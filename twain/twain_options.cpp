// The open device's options, read and set through the library.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "twain/twain_source.h"

namespace twain {

namespace {

// Gives the shortest text for a number. A whole value below 1e9 in magnitude is printed as an
// integer, so 300.0 gives "300". Any other value goes through to_string's six decimals and then
// loses its trailing zeros, so 0.5 becomes "0.500000" and then "0.5".
std::string NumberText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e9) return std::to_string(int64_t(value));
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // A whole value of 1e9 or more reaches this point as "1000000000.000000"; the zeros go and
    // this drops the bare point left behind.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

bool ParseSwitch(const std::string& text, SANE_Bool* out) {
    // Only these exact lower-case spellings are accepted; the comma expression stores the value
    // and then returns true.
    if (text == "yes" || text == "1" || text == "true") return *out = SANE_TRUE, true;
    if (text == "no" || text == "0" || text == "false") return *out = SANE_FALSE, true;
    return false;
}

bool ParseNumber(const std::string& text, double* out) {
    try {
        size_t used = 0;
        *out = std::stod(text, &used);
        // The text counts only when stod used every character and gave a finite value, so
        // "300dpi", "inf" and "nan" are refused; text with no number or out of range makes stod
        // throw, which lands in the catch.
        return used == text.size() && std::isfinite(*out);
    } catch (...) {
        return false;
    }
}

}  // namespace

// Option 0 holds the number of options, counting itself; the count stays 0 on any failure.
int CTwainSource::OptionCount(int* count) {
    *count = 0;
    if (!device_) return TWRC_FAILURE;
    SANE_Int value = 0;
    int result = Call([&] {
        return sane_.control_option(device_, 0, SANE_ACTION_GET_VALUE, &value, nullptr);
    });
    // A backend may claim any number: no more are looked at than a device
    // can sensibly have.
    if (result == TWRC_SUCCESS) *count = std::clamp<SANE_Int>(value, 0, kMaxOptions);
    return result;
}

// Copies the descriptor so that callers keep no pointer into the library; missing texts become
// empty, and only the list or range that matches the constraint type is filled.
std::optional<SourceOption> CTwainSource::Option(int index) {
    if (!device_ || !IsLoaded()) return std::nullopt;
    const SANE_Option_Descriptor* d = sane_.get_option_descriptor(device_, index);
    if (!d) return std::nullopt;
    SourceOption o;
    o.index = index;
    o.name = d->name ? d->name : "";
    o.title = d->title ? d->title : "";
    o.description = d->desc ? d->desc : "";
    o.type = d->type;
    o.unit = d->unit;
    o.size = d->size;
    o.capabilities = d->cap;
    o.constraint = d->constraint_type;
    auto unfix = [&](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) o.strings.push_back(*s);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // The first word of a word list is the number of entries after it: {3, 75, 150, 300} gives
        // 75, 150 and 300.
        for (SANE_Word i = 1; i <= list[0]; ++i) o.words.push_back(unfix(list[i]));
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        o.min = unfix(d->constraint.range->min);
        o.max = unfix(d->constraint.range->max);
        o.quant = unfix(d->constraint.range->quant);
    }
    return o;
}

std::optional<SourceOption> CTwainSource::FindOption(const std::string& name) {
    int count = 0;
    if (OptionCount(&count) != TWRC_SUCCESS) return std::nullopt;
    // Starts at 1 because option 0 is the count itself; each lookup fetches every option's
    // descriptor in turn until the name matches.
    for (int i = 1; i < count; ++i) {
        std::optional<SourceOption> o = Option(i);
        if (o && o->name == name) return o;
    }
    return std::nullopt;
}

std::string CTwainSource::OptionText(const SourceOption& option) {
    if (!device_ || !option.Active() || option.size <= 0) return {};
    // One zeroed byte more than the option's size, so a string that fills its whole size still
    // ends with a terminator.
    std::vector<SANE_Byte> value(size_t(option.size) + 1, 0);
    int result = Call([&] {
        return sane_.control_option(device_, option.index, SANE_ACTION_GET_VALUE, value.data(), nullptr);
    });
    if (result != TWRC_SUCCESS) return {};
    SANE_Word word = 0;
    // Bool, int and fixed options are read from the first word only; min keeps the copy inside the
    // buffer.
    std::memcpy(&word, value.data(), std::min<size_t>(sizeof word, value.size()));
    switch (option.type) {
    case SANE_TYPE_BOOL: return word ? "yes" : "no";
    case SANE_TYPE_INT: return NumberText(word);
    case SANE_TYPE_FIXED: return NumberText(SANE_UNFIX(word));
    case SANE_TYPE_STRING: return reinterpret_cast<const char*>(value.data());
    default: return {};
    }
}

int CTwainSource::SetOptionText(const std::string& name, const std::string& text) {
    std::optional<SourceOption> option = FindOption(name);
    if (!option || !option->Active() || !option->Settable()) return TWRC_FAILURE;
    // At least one word long, so a number can be written even when the option reports a smaller
    // size.
    std::vector<SANE_Byte> value(size_t(std::max<SANE_Int>(option->size, sizeof(SANE_Word))) + 1, 0);
    SANE_Word word = 0;
    double number = 0;
    switch (option->type) {
    case SANE_TYPE_BOOL:
        if (!ParseSwitch(text, &word)) return TWRC_FAILURE;
        break;
    case SANE_TYPE_INT:
        if (!ParseNumber(text, &number)) return TWRC_FAILURE;
        // Int options take the nearest integer: "2.5" gives 3, because lround rounds halves away
        // from zero.
        word = SANE_Word(std::lround(number));
        break;
    case SANE_TYPE_FIXED:
        if (!ParseNumber(text, &number)) return TWRC_FAILURE;
        word = SANE_FIX(number);
        break;
    case SANE_TYPE_STRING:
        // The text and its terminator must fit in the option's size: for size 8, up to 7
        // characters.
        if (text.size() + 1 > size_t(option->size)) return TWRC_FAILURE;
        std::memcpy(value.data(), text.c_str(), text.size() + 1);
        break;
    default: return TWRC_FAILURE;
    }
    if (option->type != SANE_TYPE_STRING) std::memcpy(value.data(), &word, sizeof word);
    SANE_Int info = 0;
    return Call([&] {
        return sane_.control_option(device_, option->index, SANE_ACTION_SET_VALUE, value.data(), &info);
    });
}

}  // namespace twain
