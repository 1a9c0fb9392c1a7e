/*
 * Maps each distinct name text to one heap string that every symbol with that name shares, through
 * a process-wide table guarded by a single mutex. new_ serves "x", "y" and "z" from three separate
 * strings that never enter the table, so typed("x") holds a different pointer from new_("x"), and
 * Symbol equality falls back to comparing text for that case.
 */
#include "core/symbol/symbol.hpp"

#include <mutex>
#include <unordered_map>

namespace zentrope {
namespace {

struct SymbolCache {
    std::mutex mutex;
    std::unordered_map<std::string, SharedName, TextHash, std::equal_to<>> table;
};

// Built on first use and never freed: interned names live until the process ends.
SymbolCache& symbol_cache() {
    static SymbolCache* cache = new SymbolCache();
    return *cache;
}

// Callers must pass 'x', 'y' or 'z'; any other letter returns z's string.
const SharedName& static_name(char letter) {
    static const SharedName* x = new SharedName(std::make_shared<const std::string>("x"));
    static const SharedName* y = new SharedName(std::make_shared<const std::string>("y"));
    static const SharedName* z = new SharedName(std::make_shared<const std::string>("z"));
    return letter == 'x' ? *x : letter == 'y' ? *y : *z;
}

}  // namespace

SharedName intern_symbol_name(std::string_view name) {
    SymbolCache& cache = symbol_cache();
    std::lock_guard lock(cache.mutex);
    // The transparent hash lets find take the string_view without building a std::string. The lock
    // covers both find and emplace, so two threads cannot intern the same text twice.
    if (auto found = cache.table.find(name); found != cache.table.end()) return found->second;
    auto shared = std::make_shared<const std::string>(name);
    cache.table.emplace(std::string(name), shared);
    return shared;
}

Symbol Symbol::new_(std::string_view name) {
    if (name.size() == 1 && (name[0] == 'x' || name[0] == 'y' || name[0] == 'z'))
        return Symbol{static_name(name[0]), SymbolType::Scalar};
    return Symbol{intern_symbol_name(name), SymbolType::Scalar};
}

Symbol Symbol::typed(std::string_view name, SymbolType type) { return Symbol{intern_symbol_name(name), type}; }

// This counts table entries only, so names served by new_ from the three fixed strings add
// nothing.
std::size_t symbol_cache_size() {
    SymbolCache& cache = symbol_cache();
    std::lock_guard lock(cache.mutex);
    return cache.table.size();
}

bool symbol_cache_contains(std::string_view name) {
    SymbolCache& cache = symbol_cache();
    std::lock_guard lock(cache.mutex);
    return cache.table.find(name) != cache.table.end();
}

}  // namespace zentrope
