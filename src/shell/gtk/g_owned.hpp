#pragma once
// Ownership of what GLib, GTK and WebKit hand out, so that no code path frees by hand:
//   GOwned<T, free>  one owner, freed once (g_free'd text, GError, boxed values)
//   GShared<T, ref, unref>  a counted reference that copies may share (GObjects, and boxed
//                  WebKit values)
//   out(error)     a GError** for GLib's "error out" parameters, adopted by a GErrorPtr

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace tessaloom::shell::gtk {

template <auto Free>
struct GFreeWith {
  template <class T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};

template <class T, auto Free>
using GOwned = std::unique_ptr<T, GFreeWith<Free>>;

using GCharPtr = GOwned<gchar, g_free>;
using GErrorPtr = GOwned<GError, g_error_free>;
using GBytesPtr = GOwned<GBytes, g_bytes_unref>;

template <class T, auto Ref, auto Unref>
class GShared {
 public:
  GShared() = default;
  // Takes over a reference the caller owns (a "transfer full" return).
  static GShared adopt(T* pointer) {
    GShared shared;
    shared.pointer_ = pointer;
    return shared;
  }
  // Adds a reference of its own to a pointer it was only lent.
  static GShared retain(T* pointer) {
    if (pointer != nullptr) Ref(pointer);
    return adopt(pointer);
  }

  GShared(const GShared& other) : pointer_(other.pointer_) {
    if (pointer_ != nullptr) Ref(pointer_);
  }
  GShared(GShared&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  GShared& operator=(GShared other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~GShared() {
    if (pointer_ != nullptr) Unref(pointer_);
  }

  T* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // Hands the reference to the caller, to be adopted again later (across threads: WebKit's
  // objects must be released on the main thread, so a worker carries only the raw pointer).
  T* release() { return std::exchange(pointer_, nullptr); }

 private:
  T* pointer_ = nullptr;
};

template <class T>
using GObjectRef = GShared<T, g_object_ref, g_object_unref>;

// An error out-parameter: `GErrorPtr error; if (!call(..., out(error))) use(error->message);`
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& owner) : owner_(owner) {}
  ~GErrorOut() {
    if (raw_ != nullptr) owner_.reset(raw_);
  }
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  operator GError**() { return &raw_; }

 private:
  GErrorPtr& owner_;
  GError* raw_ = nullptr;
};

inline GErrorOut out(GErrorPtr& owner) { return GErrorOut(owner); }

// A g_free'd text as a string; empty for null.
inline std::string take_text(gchar* text) {
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace tessaloom::shell::gtk
