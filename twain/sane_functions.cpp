/*
 * Fills SaneFunctions by looking up each scanner-library export by name through a caller-given
 * lookup. BindOne turns one symbol into a typed function object. Bind chains eleven BindOne calls
 * and commits all of them or none.
 */
#include "twain/sane_functions.h"

namespace twain {

namespace {

template <class F>
bool BindOne(const std::function<void*(const char*)>& lookup, const char* name, std::function<F>& entry) {
    // A null symbol leaves the entry untouched and stops the chain at the first missing name.
    void* symbol = lookup(name);
    if (!symbol) return false;
    // Converts the object pointer from the lookup to a function pointer; F is the function type of
    // the entry.
    entry = reinterpret_cast<F*>(symbol);
    return true;
}

}  // namespace

bool SaneFunctions::Bind(const std::function<void*(const char*)>& library) {
    // Binding goes into a fresh object, so a failure leaves *this exactly as it was.
    SaneFunctions bound;
    bool all = BindOne(library, "sane_init", bound.init) &&
               BindOne(library, "sane_exit", bound.exit) &&
               BindOne(library, "sane_get_devices", bound.get_devices) &&
               BindOne(library, "sane_open", bound.open) &&
               BindOne(library, "sane_close", bound.close) &&
               BindOne(library, "sane_get_option_descriptor", bound.get_option_descriptor) &&
               BindOne(library, "sane_control_option", bound.control_option) &&
               BindOne(library, "sane_get_parameters", bound.get_parameters) &&
               BindOne(library, "sane_start", bound.start) &&
               BindOne(library, "sane_read", bound.read) &&
               BindOne(library, "sane_cancel", bound.cancel);
    if (!all) return false;
    *this = std::move(bound);
    return true;
}

}  // namespace twain
