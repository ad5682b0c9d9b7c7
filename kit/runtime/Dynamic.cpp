#include "runtime/Dynamic.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace runtime {
namespace detail {

struct StringRep {
  std::atomic<std::uint32_t> refs;
  std::uint32_t length;
  char data[1];

  static StringRep* make(std::string_view text) {
    void* memory = std::malloc(offsetof(StringRep, data) + text.size() + 1);
    if (!memory) throw std::bad_alloc();
    auto* rep = static_cast<StringRep*>(memory);
    new (&rep->refs) std::atomic<std::uint32_t>(1);
    rep->length = static_cast<std::uint32_t>(text.size());
    if (!text.empty()) std::memcpy(rep->data, text.data(), text.size());
    rep->data[text.size()] = '\0';
    return rep;
  }
  static void destroy(StringRep* rep) noexcept { std::free(rep); }
};

// Arrays and objects share a header so that a dropped container can wait in a list
// of containers to free (see disposeContainer) instead of freeing its children
// recursively: a deeply nested value must not overflow the stack when it dies.
struct ContainerRep {
  explicit ContainerRep(bool isObject) : object(isObject) {}
  std::atomic<std::uint32_t> refs{1};
  bool object;
  ContainerRep* nextDead = nullptr;
};

struct ArrayRep : ContainerRep {
  ArrayRep() : ContainerRep(false) {}
  std::vector<Dynamic> elements;
};

// Small objects are searched in order; large ones keep a name index so that reading
// a member stays cheap for records with many fields.
struct ObjectRep : ContainerRep {
  static constexpr std::size_t kIndexThreshold = 12;
  ObjectRep() : ContainerRep(true) {}
  std::vector<Member> members;
  std::unordered_map<std::string_view, std::uint32_t>* index = nullptr;

  ~ObjectRep() { delete index; }

  void buildIndex() {
    index = new std::unordered_map<std::string_view, std::uint32_t>();
    index->reserve(members.size() * 2);
    for (std::uint32_t i = 0; i < members.size(); ++i) (*index)[members[i].name.asString()] = i;
  }

  Dynamic* find(std::string_view name) noexcept {
    if (index) {
      auto it = index->find(name);
      return it == index->end() ? nullptr : &members[it->second].value;
    }
    for (auto& member : members) {
      if (member.name.asString() == name) return &member.value;
    }
    return nullptr;
  }

  void set(const Dynamic& name, Dynamic value) {
    if (Dynamic* existing = find(name.asString())) {
      *existing = std::move(value);
      return;
    }
    members.push_back(Member{name, std::move(value)});
    if (index) {
      (*index)[members.back().name.asString()] = static_cast<std::uint32_t>(members.size() - 1);
    } else if (members.size() > kIndexThreshold) {
      buildIndex();
    }
  }
};

// Frees a container whose last reference has gone. Children that die with it are
// queued on this thread's list rather than freed from inside their parent's
// destructor, so the depth of the value never reaches the call stack.
void disposeContainer(ContainerRep* rep) noexcept {
  thread_local ContainerRep* pending = nullptr;
  thread_local bool draining = false;
  rep->nextDead = pending;
  pending = rep;
  if (draining) return;
  draining = true;
  while (pending) {
    ContainerRep* next = pending;
    pending = next->nextDead;
    if (next->object) {
      delete static_cast<ObjectRep*>(next);
    } else {
      delete static_cast<ArrayRep*>(next);
    }
  }
  draining = false;
}

}  // namespace detail

namespace {
const Dynamic kNull;
const std::vector<Member> kNoMembers;
const std::vector<Dynamic> kNoElements;
}  // namespace

Dynamic::Dynamic(std::string_view text) : type_(Type::String) { u_.s = detail::StringRep::make(text); }

Dynamic::Dynamic(const Dynamic& other) noexcept : type_(other.type_), u_(other.u_) { retain(); }

Dynamic& Dynamic::operator=(const Dynamic& other) noexcept {
  if (this != &other) {
    other.retain();
    release();
    type_ = other.type_;
    u_ = other.u_;
  }
  return *this;
}

Dynamic& Dynamic::operator=(Dynamic&& other) noexcept {
  if (this != &other) {
    release();
    type_ = other.type_;
    u_ = other.u_;
    other.type_ = Type::Null;
    other.u_.ptr = nullptr;
  }
  return *this;
}

void Dynamic::retain() const noexcept {
  switch (type_) {
    case Type::String: u_.s->refs.fetch_add(1, std::memory_order_relaxed); break;
    case Type::Array: u_.a->refs.fetch_add(1, std::memory_order_relaxed); break;
    case Type::Object: u_.o->refs.fetch_add(1, std::memory_order_relaxed); break;
    default: break;
  }
}

void Dynamic::release() noexcept {
  switch (type_) {
    case Type::String:
      if (u_.s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) detail::StringRep::destroy(u_.s);
      break;
    case Type::Array:
      if (u_.a->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) detail::disposeContainer(u_.a);
      break;
    case Type::Object:
      if (u_.o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) detail::disposeContainer(u_.o);
      break;
    default: break;
  }
  type_ = Type::Null;
  u_.ptr = nullptr;
}

Dynamic Dynamic::array() {
  Dynamic value;
  value.type_ = Type::Array;
  value.u_.a = new detail::ArrayRep();
  return value;
}

Dynamic Dynamic::array(std::vector<Dynamic> elements) {
  Dynamic value = array();
  value.u_.a->elements = std::move(elements);
  return value;
}

Dynamic Dynamic::object() {
  Dynamic value;
  value.type_ = Type::Object;
  value.u_.o = new detail::ObjectRep();
  return value;
}

Dynamic Dynamic::object(std::vector<Member> members) {
  Dynamic value = object();
  detail::ObjectRep* rep = value.u_.o;
  bool plain = true;
  for (const auto& member : members) {
    if (!member.name.isString()) {
      plain = false;
      break;
    }
  }
  if (plain && members.size() <= detail::ObjectRep::kIndexThreshold) {
    for (std::size_t i = 1; plain && i < members.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (members[i].name.sameAs(members[j].name) ||
            members[i].name.asString() == members[j].name.asString()) {
          plain = false;
          break;
        }
      }
    }
    if (plain) {
      rep->members = std::move(members);
      return value;
    }
  } else if (plain) {
    rep->members = std::move(members);
    rep->buildIndex();
    if (rep->index->size() == rep->members.size()) return value;
    // A repeated name: start again the slow way, which keeps first places.
    members = std::move(rep->members);
    rep->members.clear();
    delete rep->index;
    rep->index = nullptr;
  }
  for (auto& member : members) {
    if (member.name.isString()) rep->set(member.name, std::move(member.value));
  }
  return value;
}

std::string_view Dynamic::asString() const noexcept {
  if (type_ != Type::String) return {};
  return std::string_view(u_.s->data, u_.s->length);
}

std::size_t Dynamic::size() const noexcept { return type_ == Type::Array ? u_.a->elements.size() : 0; }

const Dynamic& Dynamic::operator[](std::size_t index) const noexcept {
  if (type_ != Type::Array || index >= u_.a->elements.size()) return kNull;
  return u_.a->elements[index];
}

std::vector<Dynamic>& Dynamic::elements() { return u_.a->elements; }

const std::vector<Dynamic>& Dynamic::elements() const {
  return type_ == Type::Array ? u_.a->elements : kNoElements;
}

void Dynamic::push(Dynamic value) { u_.a->elements.push_back(std::move(value)); }

const Dynamic* Dynamic::find(std::string_view name) const noexcept {
  return type_ == Type::Object ? u_.o->find(name) : nullptr;
}

Dynamic* Dynamic::find(std::string_view name) noexcept {
  return type_ == Type::Object ? u_.o->find(name) : nullptr;
}

Dynamic Dynamic::get(std::string_view name) const {
  const Dynamic* found = find(name);
  return found ? *found : Dynamic();
}

void Dynamic::set(std::string_view name, Dynamic value) {
  if (type_ != Type::Object) return;
  if (Dynamic* existing = u_.o->find(name)) {
    *existing = std::move(value);
    return;
  }
  u_.o->set(Dynamic(name), std::move(value));
}

void Dynamic::setNamed(const Dynamic& name, Dynamic value) {
  if (type_ != Type::Object || !name.isString()) return;
  u_.o->set(name, std::move(value));
}

bool Dynamic::remove(std::string_view name) {
  if (type_ != Type::Object) return false;
  auto& members = u_.o->members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name.asString() == name) {
      members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
      if (u_.o->index) {
        delete u_.o->index;
        u_.o->index = nullptr;
        if (members.size() > detail::ObjectRep::kIndexThreshold) u_.o->buildIndex();
      }
      return true;
    }
  }
  return false;
}

const std::vector<Member>& Dynamic::members() const {
  return type_ == Type::Object ? u_.o->members : kNoMembers;
}

std::vector<std::string> Dynamic::fieldNames() const {
  std::vector<std::string> names;
  for (const auto& member : members()) names.emplace_back(member.name.asString());
  return names;
}

bool Dynamic::sameAs(const Dynamic& other) const noexcept {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return u_.b == other.u_.b;
    case Type::Int: return u_.i == other.u_.i;
    case Type::Float: return u_.d == other.u_.d;
    default: return u_.ptr == other.u_.ptr;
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
    case Type::Null: return true;
    case Type::Bool: return a.asBool() == b.asBool();
    case Type::String: return a.asString() == b.asString();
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
    default: return false;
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
    case Type::Null: out += "null"; break;
    case Type::Bool: out += value.asBool() ? "true" : "false"; break;
    case Type::Int: out += std::to_string(value.asInt()); break;
    case Type::Float: out += formatFloat(value.asFloat()); break;
    case Type::String: out += value.asString(); break;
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
}  // namespace

std::string Dynamic::toString() const {
  std::string out;
  std::vector<OpenContainer> open;
  appendOpening(out, *this, open);
  while (!open.empty()) {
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
  return out;
}

}  // namespace runtime
