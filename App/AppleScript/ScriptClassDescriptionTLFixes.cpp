#include "App/AppleScript/ScriptClassDescriptionTLFixes.h"

#include "Frameworks/VeskBase/VBLoadActions.h"

#include <cstring>
#include <unordered_map>

namespace {

// Keyed by the description's address and the kind; the hash is the exclusive or of the two words.
struct MemoKey {
    const kit::ScriptClassDescription* description;
    quintptr kind;
    bool operator==(const MemoKey& other) const { return description == other.description && kind == other.kind; }
};
struct MemoKeyHash {
    size_t operator()(const MemoKey& key) const { return size_t(quintptr(key.description) ^ key.kind); }
};
using MemoTable = std::unordered_map<MemoKey, std::shared_ptr<const QStringList>, MemoKeyHash>;

// Made at installation and kept for the process: entries are never removed or replaced.
MemoTable* g_table = nullptr;
kit::ScriptClassDescription::KeysForPropertyDescriptionKind g_original = nullptr;

} // namespace

std::shared_ptr<const QStringList> _replacement_keysForPropertyDescriptionKind(const kit::ScriptClassDescription& self,
                                                                              kit::ScriptPropertyKind kind) {
    if (!g_table || !g_original)
        return nullptr;
    const MemoKey key{&self, quintptr(kind)};
    auto found = g_table->find(key);
    if (found != g_table->end())
        return found->second;
    const std::shared_ptr<const QStringList> computed = g_original(self, kind);
    auto stored = std::make_shared<const QStringList>(computed ? *computed : QStringList());
    g_table->emplace(key, stored);
    return stored;
}

bool installScriptClassDescriptionKeysMemo() {
    if (g_table)
        return true;
    // The same signature as the core's lookup, else the core keeps its own.
    constexpr const char* replacementEncoding = "@24@0:8q16";
    const char* coreEncoding = kit::ScriptClassDescription::keysForPropertyDescriptionKindTypeEncoding();
    if (!coreEncoding || std::strcmp(coreEncoding, replacementEncoding) != 0)
        return false;
    auto* table = new MemoTable; // never freed once installed
    g_table = table;
    g_original = kit::ScriptClassDescription::exchangeKeysForPropertyDescriptionKind(
        &_replacement_keysForPropertyDescriptionKind, replacementEncoding);
    if (!g_original) {
        g_table = nullptr;
        delete table;
        return false;
    }
    return true;
}

bool isScriptClassDescriptionKeysMemoInstalled() {
    return g_table != nullptr;
}

int scriptClassDescriptionKeysMemoCount() {
    return g_table ? int(g_table->size()) : 0;
}

extern const bool g_scriptClassDescriptionKeysMemoRegistered;
const bool g_scriptClassDescriptionKeysMemoRegistered =
    VBRegisterLoadAction("TLFixes.keysForPropertyDescriptionKind", [] { installScriptClassDescriptionKeysMemo(); });
