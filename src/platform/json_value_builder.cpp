#include "platform/json_value_builder.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dorvale::platform {
namespace {

/// An object's members as the list they are kept in, read and grown by position.
using MemberList = Json::object_t::Container;

/// The keys of one object under construction: an open-addressing table of positions in its
/// member list, with each key's hash, never more than half full.
class KeyIndex {
 public:
  explicit KeyIndex(MemberList& members) : members_(members) {}

  /// The position of the member whose key is `key`, if the object has one.
  std::optional<std::size_t> find(const std::string& key, std::size_t hash,
                                  JsonBuildWork& work) const {
    ++work.key_steps;
    if (slots_.empty()) return std::nullopt;
    for (std::size_t at = hash & mask(); slots_[at].position != kEmpty; at = (at + 1) & mask()) {
      ++work.key_steps;
      const Slot& slot = slots_[at];
      if (slot.hash == hash && members_[slot.position].first == key) return slot.position;
    }
    return std::nullopt;
  }

  /// Files the member at `position`, whose key is not in the table yet.
  void add(std::size_t hash, std::size_t position) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    place({hash, position});
    ++used_;
  }

  MemberList& members() { return members_; }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
  static constexpr std::size_t kFirstSize = 16;

  struct Slot {
    std::size_t hash = 0;
    std::size_t position = kEmpty;
  };

  std::size_t mask() const { return slots_.size() - 1; }

  void place(const Slot& entry) {
    std::size_t at = entry.hash & mask();
    while (slots_[at].position != kEmpty) at = (at + 1) & mask();
    slots_[at] = entry;
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? kFirstSize : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& entry : old) {
      if (entry.position != kEmpty) place(entry);
    }
  }

  MemberList& members_;
  /// A power of two in size, so that a hash picks its first slot by its low bits.
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

/// The library's SAX events turned into a value. Containers under construction are kept by
/// pointer, innermost last: a container only grows once every container inside it has ended,
/// so the pointers stay valid while they are in use.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit Builder(JsonBuildWork& work) : work_(work) {}

  Json take_root() { return std::move(root_); }

  bool null() { return put(nullptr) != nullptr; }
  bool boolean(bool value) { return put(value) != nullptr; }
  bool number_integer(number_integer_t value) { return put(value) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return put(value) != nullptr; }
  bool number_float(number_float_t value, const string_t& /*text*/) {
    return put(value) != nullptr;
  }
  bool string(string_t& value) { return put(std::move(value)) != nullptr; }
  // JSON text holds no binary values.
  bool binary(binary_t& /*value*/) { return false; }

  bool start_object(std::size_t /*size*/) {
    Json* object = put(Json::value_t::object);
    open_.push_back(object);
    indexes_.emplace_back(object->get_ref<Json::object_t&>());
    return true;
  }

  bool key(string_t& key) {
    KeyIndex& index = indexes_.back();
    MemberList& members = index.members();
    const std::size_t hash = std::hash<std::string>{}(key);
    if (const auto position = index.find(key, hash, work_)) {
      // A key given again keeps its place; its later value replaces the earlier one.
      member_ = &members[*position].second;
      return true;
    }
    index.add(hash, members.size());
    members.emplace_back(std::move(key), Json());
    member_ = &members.back().second;
    return true;
  }

  bool end_object() {
    indexes_.pop_back();
    open_.pop_back();
    return true;
  }

  bool start_array(std::size_t /*size*/) {
    open_.push_back(put(Json::value_t::array));
    return true;
  }

  bool end_array() {
    open_.pop_back();
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const Exception& /*error*/) {
    return false;
  }

 private:
  /// Places a value where the text has it: the root, the next element of the innermost array,
  /// or the value of the member whose key came last.
  template <class Value>
  Json* put(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      auto& elements = container.get_ref<Json::array_t&>();
      elements.emplace_back(std::forward<Value>(value));
      return &elements.back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }

  JsonBuildWork& work_;
  Json root_;
  std::vector<Json*> open_;
  /// One per open object, innermost last.
  std::vector<KeyIndex> indexes_;
  Json* member_ = nullptr;
};

}  // namespace

std::optional<Json> build_json_value(std::string_view text, JsonBuildWork* work) {
  JsonBuildWork ignored;
  Builder builder(work != nullptr ? *work : ignored);
  if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                       /*strict=*/true, /*ignore_comments=*/false)) {
    return std::nullopt;
  }
  return builder.take_root();
}

}  // namespace dorvale::platform
