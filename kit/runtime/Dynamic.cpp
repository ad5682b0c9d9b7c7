#include "runtime/Dynamic.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "runtime/DynamicBuilder.h"

namespace runtime {
namespace detail {

// Bits of Shared::spare for arrays and objects.
constexpr std::uint32_t kObject = 1;       // an object (else an array)
constexpr std::uint32_t kOwnsStorage = 2;  // the element storage is a heap block of the rep's own
constexpr std::uint32_t kListed = 4;       // an arena rep on its arena's list of reps to release

struct StringRep {
  Shared head;  // first, so that the text can be reached as a Shared; spare holds the length
  char data[1];
};
constexpr std::size_t kTextHead = offsetof(StringRep, data);

// An array's elements (Dynamic) or an object's members (Member), in insertion order.
struct ContainerRep {
  Shared head;  // first, so that the container can be reached as a Shared
  std::uint32_t size;
  std::uint32_t capacity;
  void* data;

  bool isObject() const { return head.spare & kObject; }
  template <typename T>
  T* items() const {
    return static_cast<T*>(data);
  }
};

// Small objects are searched in order; large ones keep a name index so that reading
// a member stays cheap for records with many fields.
using NameIndex = std::unordered_map<std::string_view, std::uint32_t>;
struct ObjectRep : ContainerRep {
  static constexpr std::size_t kIndexThreshold = 12;
  NameIndex* index;
};

// The blocks one JSON reading allocates from. Reps in it are never freed one by one:
// the arena goes when the last handle from outside does. Reps whose storage moved to
// the heap, or that took values from outside the arena, or keep a name index, are
// listed so that the arena can release what they hold when it dies.
struct Arena : ArenaCount {
  static constexpr std::size_t kMaxBlock = 1u << 20;
  struct Block {
    Block* next;
    std::size_t padding;  // keeps what follows 16-byte aligned
  };

  explicit Arena(std::size_t sizeHint) : ArenaCount{{0}} {
    nextBlock = std::clamp<std::size_t>(sizeHint * 2, 256, 256u << 10);
  }

  void* allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t(7);
    if (static_cast<std::size_t>(limit - cursor) < bytes) return allocateSlow(bytes);
    void* at = cursor;
    cursor += bytes;
    return at;
  }

  void* allocateSlow(std::size_t bytes) {
    if (bytes > nextBlock / 4) {
      // A large piece gets a block of its own; the current block keeps filling.
      Block* block = newBlock(bytes);
      if (blocks) {
        block->next = blocks->next;
        blocks->next = block;
      } else {
        block->next = nullptr;
        blocks = block;
      }
      return block + 1;
    }
    Block* block = newBlock(nextBlock);
    block->next = blocks;
    blocks = block;
    cursor = reinterpret_cast<char*>(block + 1);
    limit = cursor + nextBlock;
    nextBlock = std::min(nextBlock * 2, kMaxBlock);
    void* at = cursor;
    cursor += bytes;
    return at;
  }

  static Block* newBlock(std::size_t bytes) {
    void* memory = std::malloc(sizeof(Block) + bytes);
    if (!memory) throw std::bad_alloc();
    return static_cast<Block*>(memory);
  }

  void list(ContainerRep* rep) {
    {
      std::lock_guard<std::mutex> lock(listMutex);
      listed.push_back(rep);
    }
    rep->head.spare |= kListed;
  }

  Block* blocks = nullptr;
  char* cursor = nullptr;
  char* limit = nullptr;
  std::size_t nextBlock;
  // Containers of one arena may change on different threads (each by one at a time).
  std::mutex listMutex;
  std::vector<ContainerRep*> listed;
  Arena* nextDead = nullptr;
};

void disposeArena(Arena* arena) noexcept;
void disposeContainer(ContainerRep* rep) noexcept;

// What Dynamic keeps private, for the storage code below and the tree builder.
struct Access {
  static Shared* shared(const Dynamic& value) {
    return value.type_ >= Dynamic::Type::String ? value.u_.shared : nullptr;
  }

  // True when `value`, stored in a container of `arena`, is held without a count of its own.
  static bool heldByArena(const Dynamic& value, const ArenaCount* arena) {
    return arena && value.type_ >= Dynamic::Type::String && value.u_.shared->arena == arena;
  }

  static void place(Dynamic* slot, const Raw& raw) {
    Dynamic* value = new (slot) Dynamic();
    value->type_ = raw.type;
    std::memcpy(&value->u_, &raw.u, sizeof raw.u);
  }

  static Dynamic adopt(const Raw& raw) {
    Dynamic value;
    value.type_ = raw.type;
    std::memcpy(&value.u_, &raw.u, sizeof raw.u);
    return value;
  }

  static void forget(Dynamic& value) {
    value.type_ = Dynamic::Type::Null;
    value.u_.ptr = nullptr;
  }

  static Raw raw(Dynamic::Type type, void* rep) {
    Raw value;
    value.type = type;
    value.u.ptr = rep;
    return value;
  }

  // Puts `value` into raw storage of `rep`. A value from the container's own arena is
  // held by the arena: the count it brought goes back (the caller's handle on the
  // container keeps the arena alive meanwhile).
  static void store(ContainerRep* rep, Dynamic* slot, Dynamic&& value) {
    Dynamic* stored = new (slot) Dynamic(std::move(value));
    if (heldByArena(*stored, rep->head.arena)) rep->head.arena->refs.fetch_sub(1, std::memory_order_acq_rel);
  }

  // Ends the value in a slot of `rep`, leaving raw storage.
  static void drop(ContainerRep* rep, Dynamic* slot) {
    if (heldByArena(*slot, rep->head.arena)) {
      forget(*slot);
    } else {
      slot->~Dynamic();
    }
  }

  // Readies `rep` for a change that may grow it to `needed` places: its storage
  // becomes a heap block of its own and, for an arena rep, the arena lists it.
  template <typename T>
  static void prepare(ContainerRep* rep, std::size_t needed) {
    // Listed first: should that fail, nothing has changed yet.
    if (rep->head.arena && !(rep->head.spare & kListed)) static_cast<Arena*>(rep->head.arena)->list(rep);
    const bool owns = rep->head.spare & kOwnsStorage;
    if (!owns || needed > rep->capacity) {
      std::size_t capacity = std::max<std::size_t>(needed, 4);
      if (owns) capacity = std::max<std::size_t>(capacity, std::size_t(rep->capacity) * 2);
      if (capacity > UINT32_MAX) throw std::bad_alloc();
      void* fresh = std::malloc(capacity * sizeof(T));
      if (!fresh) throw std::bad_alloc();
      // Values hold no pointer to their own place: moving the bits moves them.
      if (rep->size) std::memcpy(fresh, rep->data, rep->size * sizeof(T));
      if (owns) std::free(rep->data);
      rep->data = fresh;
      rep->capacity = static_cast<std::uint32_t>(capacity);
      rep->head.spare |= kOwnsStorage;
    }
  }

  // Releases what an arena rep holds from outside its arena, and its heap parts.
  static void releaseHeld(ContainerRep* rep) {
    const ArenaCount* arena = rep->head.arena;
    if (rep->isObject()) {
      Member* members = rep->items<Member>();
      for (std::uint32_t i = 0; i < rep->size; ++i) {
        if (!heldByArena(members[i].name, arena)) members[i].name.~Dynamic();
        if (!heldByArena(members[i].value, arena)) members[i].value.~Dynamic();
      }
      delete static_cast<ObjectRep*>(rep)->index;
    } else {
      Dynamic* elements = rep->items<Dynamic>();
      for (std::uint32_t i = 0; i < rep->size; ++i) {
        if (!heldByArena(elements[i], arena)) elements[i].~Dynamic();
      }
    }
    if (rep->head.spare & kOwnsStorage) std::free(rep->data);
  }

  // Frees a heap container and drops what it holds.
  static void freeContainer(ContainerRep* rep) {
    if (rep->isObject()) {
      Member* members = rep->items<Member>();
      for (std::uint32_t i = 0; i < rep->size; ++i) members[i].~Member();
      auto* object = static_cast<ObjectRep*>(rep);
      delete object->index;
      std::free(rep->data);
      delete object;
    } else {
      Dynamic* elements = rep->items<Dynamic>();
      for (std::uint32_t i = 0; i < rep->size; ++i) elements[i].~Dynamic();
      std::free(rep->data);
      delete rep;
    }
  }

  static void initHead(Shared& head, ArenaCount* arena, std::uint32_t spare) {
    new (&head.refs) std::atomic<std::uint32_t>(arena ? 0 : 1);
    head.spare = spare;
    head.arena = arena;
  }

  static ContainerRep* newArray() {
    auto* rep = new ContainerRep;
    initHead(rep->head, nullptr, 0);
    rep->size = rep->capacity = 0;
    rep->data = nullptr;
    return rep;
  }

  static ObjectRep* newObject() {
    auto* rep = new ObjectRep;
    initHead(rep->head, nullptr, kObject);
    rep->size = rep->capacity = 0;
    rep->data = nullptr;
    rep->index = nullptr;
    return rep;
  }

  static Dynamic handle(Dynamic::Type type, void* rep) {
    Dynamic value;
    value.type_ = type;
    value.u_.ptr = rep;
    return value;
  }

  static void buildIndex(ObjectRep* rep) {
    auto index = std::make_unique<NameIndex>();
    index->reserve(rep->size * 2);
    const Member* members = rep->items<Member>();
    for (std::uint32_t i = 0; i < rep->size; ++i) (*index)[members[i].name.asString()] = i;
    delete rep->index;
    rep->index = index.release();
  }

  static Dynamic* find(ObjectRep* rep, std::string_view name) {
    Member* members = rep->items<Member>();
    if (rep->index) {
      auto it = rep->index->find(name);
      return it == rep->index->end() ? nullptr : &members[it->second].value;
    }
    for (std::uint32_t i = 0; i < rep->size; ++i) {
      if (members[i].name.asString() == name) return &members[i].value;
    }
    return nullptr;
  }

  static void replace(ContainerRep* rep, Dynamic* slot, Dynamic&& value) {
    drop(rep, slot);
    store(rep, slot, std::move(value));
  }

  // Sets a member. The name's text value is only made when the member is new; a
  // caller that already holds it as a text passes it in `held` to be taken over.
  static void set(ObjectRep* rep, std::string_view name, Dynamic&& value, Dynamic* held = nullptr) {
    if (find(rep, name)) {
      prepare<Member>(rep, rep->size);
      // prepare may have moved the storage: find the place again
      replace(rep, find(rep, name), std::move(value));
      return;
    }
    Dynamic text = held ? std::move(*held) : Dynamic(name);
    prepare<Member>(rep, rep->size + 1);
    Member* slot = rep->items<Member>() + rep->size;
    store(rep, &slot->name, std::move(text));
    store(rep, &slot->value, std::move(value));
    ++rep->size;
    if (rep->index) {
      (*rep->index)[slot->name.asString()] = rep->size - 1;
    } else if (rep->size > ObjectRep::kIndexThreshold) {
      buildIndex(rep);
    }
  }

  static bool remove(ObjectRep* rep, std::string_view name) {
    const Member* members = rep->items<Member>();
    std::uint32_t at = 0;
    while (at < rep->size && members[at].name.asString() != name) ++at;
    if (at == rep->size) return false;
    prepare<Member>(rep, rep->size);
    Member* slot = rep->items<Member>() + at;
    // The index is rebuilt below, never read with the dropped name.
    drop(rep, &slot->value);
    drop(rep, &slot->name);
    std::memmove(static_cast<void*>(slot), slot + 1, (rep->size - at - 1) * sizeof(Member));
    --rep->size;
    if (rep->index) {
      delete rep->index;
      rep->index = nullptr;
      if (rep->size > ObjectRep::kIndexThreshold) buildIndex(rep);
    }
    return true;
  }

  static void push(ContainerRep* rep, Dynamic&& value) {
    prepare<Dynamic>(rep, rep->size + 1);
    store(rep, rep->items<Dynamic>() + rep->size, std::move(value));
    ++rep->size;
  }

  static void resize(ContainerRep* rep, std::size_t size) {
    prepare<Dynamic>(rep, size);
    Dynamic* elements = rep->items<Dynamic>();
    for (std::size_t i = rep->size; i < size; ++i) new (&elements[i]) Dynamic();
    for (std::size_t i = size; i < rep->size; ++i) drop(rep, &elements[i]);
    rep->size = static_cast<std::uint32_t>(size);
  }
};

// Frees a container or an arena whose last reference has gone. Whatever dies with
// it is queued on this thread's lists rather than freed from inside its owner, so
// the depth of a value never reaches the call stack.
namespace {
thread_local ContainerRep* pendingContainers = nullptr;
thread_local Arena* pendingArenas = nullptr;
thread_local bool draining = false;

void drain() noexcept {
  if (draining) return;
  draining = true;
  for (;;) {
    if (ContainerRep* rep = pendingContainers) {
      pendingContainers = rep->head.nextDead;
      Access::freeContainer(rep);
    } else if (Arena* arena = pendingArenas) {
      pendingArenas = arena->nextDead;
      for (ContainerRep* rep : arena->listed) Access::releaseHeld(rep);
      for (Arena::Block* block = arena->blocks; block;) {
        Arena::Block* next = block->next;
        std::free(block);
        block = next;
      }
      delete arena;
    } else {
      break;
    }
  }
  draining = false;
}
}  // namespace

void disposeContainer(ContainerRep* rep) noexcept {
  rep->head.nextDead = pendingContainers;
  pendingContainers = rep;
  drain();
}

void disposeArena(Arena* arena) noexcept {
  arena->nextDead = pendingArenas;
  pendingArenas = arena;
  drain();
}

// --- building a tree in an arena ---

static_assert(sizeof(Raw) == sizeof(Dynamic) && alignof(Raw) == alignof(Dynamic));
static_assert(sizeof(RawMember) == sizeof(Member));

TreeBuilder::TreeBuilder(std::size_t sizeHint) : arena_(new Arena(sizeHint)) {}

TreeBuilder::~TreeBuilder() {
  if (arena_) disposeArena(arena_);
}

Raw TreeBuilder::text(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  auto* rep = static_cast<StringRep*>(arena_->allocate(kTextHead + text.size() + 1));
  Access::initHead(rep->head, arena_, static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) std::memcpy(rep->data, text.data(), text.size());
  rep->data[text.size()] = '\0';
  return Access::raw(Dynamic::Type::String, rep);
}

std::string_view TreeBuilder::view(const Raw& text) {
  const auto* rep = static_cast<const StringRep*>(text.u.ptr);
  return std::string_view(rep->data, rep->head.spare);
}

Raw TreeBuilder::array(const Raw* elements, std::size_t count) {
  if (count > UINT32_MAX) throw std::bad_alloc();
  auto* rep = static_cast<ContainerRep*>(arena_->allocate(sizeof(ContainerRep)));
  Access::initHead(rep->head, arena_, 0);
  rep->size = rep->capacity = static_cast<std::uint32_t>(count);
  rep->data = nullptr;
  if (count) {
    void* storage = arena_->allocate(count * sizeof(Dynamic));
    // Raw has Dynamic's layout, and a value's bits are the value (see Access::prepare).
    std::memcpy(storage, elements, count * sizeof(Dynamic));
    rep->data = storage;
  }
  return Access::raw(Dynamic::Type::Array, rep);
}

Raw TreeBuilder::object(const RawMember* members, std::size_t count) {
  if (count > UINT32_MAX) throw std::bad_alloc();
  auto* rep = static_cast<ObjectRep*>(arena_->allocate(sizeof(ObjectRep)));
  Access::initHead(rep->head, arena_, kObject);
  rep->size = 0;
  rep->capacity = static_cast<std::uint32_t>(count);
  rep->data = nullptr;
  rep->index = nullptr;
  if (count == 0) return Access::raw(Dynamic::Type::Object, rep);
  auto* storage = static_cast<Member*>(arena_->allocate(count * sizeof(Member)));
  rep->data = storage;
  std::uint32_t size = 0;
  if (count <= ObjectRep::kIndexThreshold) {
    bool repeated = false;
    for (std::size_t i = 1; i < count && !repeated; ++i) {
      for (std::size_t j = 0; j < i; ++j) repeated |= members[j].name.u.ptr == members[i].name.u.ptr;
    }
    if (!repeated) {
      std::memcpy(static_cast<void*>(storage), members, count * sizeof(Member));
      rep->size = static_cast<std::uint32_t>(count);
      return Access::raw(Dynamic::Type::Object, rep);
    }
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t j = 0;
      while (j < size && Access::shared(storage[j].name) != members[i].name.u.ptr) ++j;
      if (j < size) {
        Access::place(&storage[j].value, members[i].value);  // the earlier value is arena garbage
        continue;
      }
      Access::place(&storage[size].name, members[i].name);
      Access::place(&storage[size].value, members[i].value);
      ++size;
    }
    rep->size = size;
    return Access::raw(Dynamic::Type::Object, rep);
  }
  auto index = std::make_unique<NameIndex>();
  index->reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* name = static_cast<const StringRep*>(members[i].name.u.ptr);
    auto [it, fresh] = index->try_emplace(std::string_view(name->data, name->head.spare), size);
    if (!fresh) {
      Access::place(&storage[it->second].value, members[i].value);
      continue;
    }
    Access::place(&storage[size].name, members[i].name);
    Access::place(&storage[size].value, members[i].value);
    ++size;
  }
  rep->size = size;
  arena_->list(rep);  // the index lives on the heap
  rep->index = index.release();
  return Access::raw(Dynamic::Type::Object, rep);
}

Dynamic TreeBuilder::finish(Raw root) {
  if (root.type >= Dynamic::Type::String) {
    arena_->refs.store(1, std::memory_order_relaxed);
    arena_ = nullptr;
  }
  return Access::adopt(root);
}

}  // namespace detail

namespace {
const Dynamic kNull;
}  // namespace

using detail::Access;

Dynamic::Dynamic(std::string_view text) : type_(Type::String) {
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  void* memory = std::malloc(detail::kTextHead + text.size() + 1);
  if (!memory) throw std::bad_alloc();
  auto* rep = static_cast<detail::StringRep*>(memory);
  Access::initHead(rep->head, nullptr, static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) std::memcpy(rep->data, text.data(), text.size());
  rep->data[text.size()] = '\0';
  u_.s = rep;
}

Dynamic& Dynamic::operator=(const Dynamic& other) noexcept {
  // Copied before the old value goes: `other` may live inside it (a = a[0]).
  Dynamic copy(other);
  return *this = std::move(copy);
}

void Dynamic::destroy() noexcept {
  if (u_.shared->arena) {
    detail::disposeArena(static_cast<detail::Arena*>(u_.shared->arena));
  } else if (type_ == Type::String) {
    std::free(u_.s);
  } else {
    detail::disposeContainer(u_.c);
  }
}

Dynamic Dynamic::array() { return Access::handle(Type::Array, Access::newArray()); }

Dynamic Dynamic::array(std::vector<Dynamic> elements) {
  Dynamic value = array();
  if (!elements.empty()) Access::prepare<Dynamic>(value.u_.c, elements.size());
  for (auto& element : elements) Access::push(value.u_.c, std::move(element));
  return value;
}

Dynamic Dynamic::object() { return Access::handle(Type::Object, Access::newObject()); }

Dynamic Dynamic::object(std::vector<Member> members) {
  Dynamic value = object();
  for (auto& member : members) {
    if (member.name.isString()) Access::set(value.u_.o, member.name.asString(), std::move(member.value), &member.name);
  }
  return value;
}

std::string_view Dynamic::asString() const noexcept {
  assert(isString());
  if (type_ != Type::String) return {};
  return std::string_view(u_.s->data, u_.s->head.spare);
}

std::size_t Dynamic::size() const noexcept { return type_ == Type::Array ? u_.c->size : 0; }

const Dynamic& Dynamic::operator[](std::size_t index) const noexcept {
  if (type_ != Type::Array || index >= u_.c->size) return kNull;
  return u_.c->items<Dynamic>()[index];
}

View<Dynamic> Dynamic::elements() const noexcept {
  if (type_ != Type::Array) return {};
  return View<Dynamic>(u_.c->items<Dynamic>(), u_.c->size);
}

void Dynamic::push(Dynamic value) {
  if (type_ == Type::Array) Access::push(u_.c, std::move(value));
}

void Dynamic::resize(std::size_t size) {
  if (type_ == Type::Array) Access::resize(u_.c, size);
}

const Dynamic* Dynamic::find(std::string_view name) const noexcept {
  return type_ == Type::Object ? Access::find(u_.o, name) : nullptr;
}

Dynamic Dynamic::get(std::string_view name) const {
  const Dynamic* found = find(name);
  return found ? *found : Dynamic();
}

void Dynamic::set(std::string_view name, Dynamic value) {
  if (type_ == Type::Object) Access::set(u_.o, name, std::move(value));
}

void Dynamic::setNamed(const Dynamic& name, Dynamic value) {
  if (type_ != Type::Object || !name.isString()) return;
  Dynamic held = name;
  Access::set(u_.o, held.asString(), std::move(value), &held);
}

bool Dynamic::remove(std::string_view name) { return type_ == Type::Object && Access::remove(u_.o, name); }

View<Member> Dynamic::members() const noexcept {
  if (type_ != Type::Object) return {};
  return View<Member>(u_.o->items<Member>(), u_.o->size);
}

std::vector<std::string> Dynamic::fieldNames() const {
  std::vector<std::string> names;
  for (const auto& member : members()) names.emplace_back(member.name.asString());
  return names;
}

bool Dynamic::sameAs(const Dynamic& other) const noexcept {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Null:
      return true;
    case Type::Bool:
      return u_.b == other.u_.b;
    case Type::Int:
      return u_.i == other.u_.i;
    case Type::Float:
      return u_.d == other.u_.d;
    default:
      return u_.ptr == other.u_.ptr;
  }
}

namespace {
// Compares two values without looking inside arrays or objects: returns false when
// they differ, true when they are equal or when their children remain to be compared
// (queued on `pending`). Keeps the comparison off the call stack for deep values.
bool compareShallow(const Dynamic& a, const Dynamic& b,
                    std::vector<std::pair<const Dynamic*, const Dynamic*>>& pending) {
  using Type = Dynamic::Type;
  if (a.isNumber() && b.isNumber()) {
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    return a.asNumber() == b.asNumber();
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Null:
      return true;
    case Type::Bool:
      return a.asBool() == b.asBool();
    case Type::String:
      return a.asString() == b.asString();
    case Type::Array: {
      if (a.sameAs(b)) return true;
      const auto& x = a.elements();
      const auto& y = b.elements();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) pending.emplace_back(&x[i], &y[i]);
      return true;
    }
    case Type::Object: {
      if (a.sameAs(b)) return true;
      const auto& x = a.members();
      if (x.size() != b.members().size()) return false;
      for (const auto& member : x) {
        const Dynamic* other = b.find(member.name.asString());
        if (!other) return false;
        pending.emplace_back(&member.value, other);
      }
      return true;
    }
    default:
      return false;
  }
}
}  // namespace

bool operator==(const Dynamic& a, const Dynamic& b) {
  std::vector<std::pair<const Dynamic*, const Dynamic*>> pending;
  if (!compareShallow(a, b, pending)) return false;
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (!compareShallow(*x, *y, pending)) return false;
  }
  return true;
}

std::string formatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {
// Writes a value's text form with an explicit stack of open arrays and objects, so
// that a deeply nested value cannot overflow the call stack.
struct OpenContainer {
  const Dynamic* value;
  std::size_t next;
};

// Writes a plain value, or the opening of a container (pushed on `open`).
void appendOpening(std::string& out, const Dynamic& value, std::vector<OpenContainer>& open) {
  using Type = Dynamic::Type;
  switch (value.type()) {
    case Type::Null:
      out += "null";
      break;
    case Type::Bool:
      out += value.asBool() ? "true" : "false";
      break;
    case Type::Int:
      out += std::to_string(value.asInt());
      break;
    case Type::Float:
      out += formatFloat(value.asFloat());
      break;
    case Type::String:
      out += value.asString();
      break;
    case Type::Array:
      out += '[';
      open.push_back({&value, 0});
      break;
    case Type::Object:
      if (value.members().empty()) {
        out += "{}";
      } else {
        out += "{ ";
        open.push_back({&value, 0});
      }
      break;
  }
}

// Cuts a UTF-8 text to at most `size` bytes without splitting a character.
void cutAtCharacter(std::string& text, std::size_t size) {
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  text.resize(size);
}
}  // namespace

std::string Dynamic::toString(std::size_t limit) const {
  if (isString()) return std::string(asString());
  std::string out;
  std::vector<OpenContainer> open;
  appendOpening(out, *this, open);
  while (!open.empty()) {
    if (out.size() > limit) break;
    OpenContainer& top = open.back();
    const std::size_t index = top.next++;
    if (top.value->isArray()) {
      const auto& elements = top.value->elements();
      if (index == elements.size()) {
        out += ']';
        open.pop_back();
        continue;
      }
      if (index > 0) out += ',';
      appendOpening(out, elements[index], open);
    } else {
      const auto& members = top.value->members();
      if (index == members.size()) {
        out += " }";
        open.pop_back();
        continue;
      }
      if (index > 0) out += ", ";
      out += members[index].name.asString();
      out += " => ";
      appendOpening(out, members[index].value, open);
    }
  }
  if (out.size() > limit) {
    cutAtCharacter(out, limit);
    out += "...";
  }
  return out;
}

}  // namespace runtime
