/*
 * Answers from a document's history whether parts of it have changed, and shortens that history.
 * Both queries walk the events from the newest to the oldest and stop at the first that settles
 * the answer, comparing the asked parts with the list of changed parts on each save. Compacting
 * drops the middle of runs of saves with equal lists. The public methods that use the tree take
 * the object's own lock first and the tree's lock second, and keep both to the end, since the
 * events are plain pointers into the tree.
 */
#include "xmp/core/doc_ops.h"

#include <utility>

#include "base/ascii.h"
#include "xmp/core/lookup.h"
#include "xmp/core/standard_namespaces.h"
#include "xmp/core/unicode.h"

namespace qf::xmp {

namespace {

constexpr std::string_view kAction = "stEvt:action";
constexpr std::string_view kInstanceID = "stEvt:instanceID";
constexpr std::string_view kChanged = "stEvt:changed";
constexpr std::string_view kWholeDocument = "/";

/// Only a longer run has anything between its first event and its last.
constexpr size_t kEndsOfRun = 2;

// How many events make a history long. A JPEG file has little room for metadata.
constexpr size_t kLongHistory = 1000;
constexpr size_t kLongJPEGHistory = 100;

NodeList* historyOf(const XMPMeta& document) {
    // A missing history and one that is not an array both give null.
    XMP_Node* history = findProperty(document.tree, kMediaManagementNamespace, "xmpMM:History");
    return history && history->isArray() ? &history->children : nullptr;
}

/// The events that are structs, the newest first.
std::vector<const XMP_Node*> eventsOf(const XMPMeta& document) {
    std::vector<const XMP_Node*> events;
    if (const NodeList* history = historyOf(document)) {
        for (const OwnedNode& event : *history) {
            if (event->isStruct()) events.push_back(event.get());
        }
    }
    std::reverse(events.begin(), events.end());
    return events;
}

/// Empty when the field is absent.
std::string_view fieldOf(const XMP_Node& event, std::string_view name) {
    const XMP_Node* field = FindChildNode(event, name);
    return field ? field->value : std::string_view();
}

std::optional<std::string> instanceOf(const XMP_Node* event) {
    // Taking null lets GetPartChangeID pass on a save it has not met. An event without an ID gives
    // no value, which equals no ID asked for, not even an empty one.
    if (!event || fieldOf(*event, kInstanceID).empty()) return std::nullopt;
    return std::string(fieldOf(*event, kInstanceID));
}

bool suitsPartPath(char c) {
    return !isAscii(static_cast<uint8_t>(c)) || ascii::isLetter(c) || ascii::isDigit(c) ||
           std::string_view("-./:_").find(c) != std::string_view::npos;
}

/// With a leading slash and no trailing one, and without the steps from the first that holds a stray character.
std::string NormalizePartPath(std::string_view part) {
    std::string path = std::string(part.starts_with('/') ? "" : "/").append(part);
    if (const auto stray = std::find_if_not(path.begin(), path.end(), suitsPartPath); stray != path.end()) {
        // Cuts back to the slash before the stray character, and the path always starts with one.
        // For "/content/a b/c" this leaves "/content/", and the next step "/content".
        path.erase(path.rfind('/', static_cast<size_t>(stray - path.begin())) + 1);
    }
    if (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return path;
}

bool isWithin(std::string_view inner, std::string_view outer) {
    // The slash after the shared front keeps names whole: "/content/images" is within "/content",
    // but "/contents" is not.
    return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

/// Whether any of the parts overlaps one in the list `changed`, which is not empty.
bool ChangedPartsMatch(XMPDocOps::Parts parts, std::string_view changed) {
    if (changed == kWholeDocument) return true;
    for (const std::string_view part : parts) {
        const std::string wanted = NormalizePartPath(part);
        if (wanted == kWholeDocument) return true;
        for (size_t start = 0, end = 0; start < changed.size(); start = end + 1) {
            end = std::min(changed.find(';', start), changed.size());
            // Skipped, as NormalizePartPath would turn an empty piece into "/".
            if (end == start) continue;
            const std::string piece = NormalizePartPath(changed.substr(start, end - start));
            // Both directions count: a change to "/content/images" touches "/content", and a
            // change to "/content" touches the images in it.
            if (isWithin(piece, wanted) || isWithin(wanted, piece)) return true;
        }
    }
    return false;
}

/// Compacts the run of equal saves that ends just before `end`, and returns where the run starts.
size_t CompactSavedRun(NodeList& history, size_t end) {
    // An event that is no save, and a save without a list, both give the empty text and so never
    // join a run.
    const auto changesSavedBy = [&](size_t i) {
        return fieldOf(history[i], kAction) == "saved" ? fieldOf(history[i], kChanged) : std::string_view();
    };
    // `end` must be at least 1.
    size_t start = end - 1;
    const std::string_view changed = changesSavedBy(start);
    if (changed.empty()) return start;
    while (start > 0 && changesSavedBy(start - 1) == changed) --start;
    // Keeps the first and the last event of the run. With `start` 2 and `end` 7, three events from
    // index 3 on go. Nothing at or before `start` moves, so a caller can go on from the returned
    // index.
    if (end - start > kEndsOfRun) history.erase(start + 1, end - start - kEndsOfRun);
    return start;
}

/// Makes the field a simple list, and "/" if the whole document is on it.
void NormalizeChangedField(XMP_Node& field) {
    if (field.isArray()) {
        for (const OwnedNode& item : field.children) {
            if (!item->value.empty()) field.value.append(field.value.empty() ? "" : ";").append(item->value);
        }
    }
    // The items now stand in the value, separated by ';', so the array bits and the children go.
    field.options &= ~kCompositeMask;
    field.children.clear();
    // The added separators let "/" be found as a whole piece at either end of the list too: "/a;/"
    // matches, "/a;/b" does not.
    if ((';' + field.value + ';').find(";/;") != std::string::npos) field.value = kWholeDocument;
}

}  // namespace

void XMPDocOps::OpenXMP(Ref<XMPMeta> document) {
    const WriteGuard guard(lock_);
    document_ = std::move(document);
    // The new document gets its own pass over the whole history.
    compactedBefore_ = false;
}

XMPMeta& XMPDocOps::document() const {
    // Callers hold `lock_`, which keeps `document_` from being replaced while they use the result.
    if (!document_) fail(ErrorId::BadObject, "Must call NewXMP or OpenXMP first");
    return *document_;
}

PartChange XMPDocOps::HasPartChanged(std::string_view prevInstanceID, Parts parts) const {
    const ReadGuard ownGuard(lock_);
    const ReadGuard treeGuard(document().lock);
    if (parts.empty()) return PartChange::unchanged;

    // The answer if the sought instance comes next. Once an event leaves its changes open it turns
    // to unknown and stays so, though an older save that lists a wanted part can still prove a
    // change.
    PartChange sinceEvent = PartChange::unchanged;
    for (const XMP_Node* event : eventsOf(document())) {
        const std::string_view action = fieldOf(*event, kAction);
        const bool isSought = instanceOf(event) == prevInstanceID;
        if (action == "converted") return PartChange::changed;
        if (action == "created") return isSought ? sinceEvent : PartChange::unknown;
        if (action == "copied" || action == "modified") sinceEvent = PartChange::unknown;
        if (action != "saved") continue;

        // Asked before the list is read, because what this save changed is already in the sought
        // instance. With saves 2 of "/a" and 3 of "/b", "/a" is unchanged since 2, but changed
        // since an older instance.
        if (isSought) return sinceEvent;
        const std::string_view changed = fieldOf(*event, kChanged);
        if (changed.empty()) {
            sinceEvent = PartChange::unknown;
        } else if (ChangedPartsMatch(parts, changed)) {
            return PartChange::changed;
        }
    }
    // The history ran out without showing the sought instance.
    return PartChange::unknown;
}

std::optional<std::string> XMPDocOps::GetPartChangeID(Parts parts) const {
    const ReadGuard ownGuard(lock_);
    const ReadGuard treeGuard(document().lock);
    if (parts.empty()) return std::nullopt;

    // The save met just before in this walk, which is the next younger one in time.
    const XMP_Node* followingSave = nullptr;
    for (const XMP_Node* event : eventsOf(document())) {
        const std::string_view action = fieldOf(*event, kAction);
        // No save since has touched the parts, so they date from the creation.
        if (action == "created") return instanceOf(event);
        // What happened to the parts here is not known, so the oldest save after it is the
        // earliest instance sure to hold them as they are. Without such a save there is no answer.
        if (action == "converted" || action == "copied" || action == "modified") return instanceOf(followingSave);
        if (action != "saved") continue;

        const std::string_view changed = fieldOf(*event, kChanged);
        // A save without a list may have changed the parts, so no older event can be named.
        if (changed.empty()) return std::nullopt;
        if (ChangedPartsMatch(parts, changed)) return instanceOf(event);
        followingSave = event;
    }
    return std::nullopt;
}

void XMPDocOps::CompactHistory() {
    const WriteGuard ownGuard(lock_);
    const WriteGuard treeGuard(document().lock);
    NodeList* history = historyOf(document());
    if (!history || history->size() <= kEndsOfRun) return;
    // Each call shortens the run at the end, where new saves are added.
    CompactSavedRun(*history, history->size());
    // The pass over the whole history is tried once for each opened document. The flag is set even
    // if the history then proves too short for it.
    if (std::exchange(compactedBefore_, true)) return;

    const XMP_Node* format = findProperty(document().tree, kDublinCoreNamespace, "dc:format");
    if (history->size() < (format && format->value == "image/jpeg" ? kLongJPEGHistory : kLongHistory)) return;
    // Runs are found by comparing values, so lists in array form must become text first.
    for (const OwnedNode& event : *history) {
        if (XMP_Node* changed = FindChildNode(*event, kChanged)) NormalizeChangedField(*changed);
    }
    // Goes from run to run towards the front. Two events or fewer have no middle to drop.
    for (size_t end = history->size(); end > kEndsOfRun;) end = CompactSavedRun(*history, end);
}

}  // namespace qf::xmp
