// The desktop clipboard through GTK. GTK belongs to the main thread: the work is handed to the
// default main context and the calling thread waits for it.

#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "common/image_forms.hpp"
#include "common/platform/clipboard.hpp"
#include "shell/platform.hpp"

namespace tessaloom {
namespace {

constexpr const char* kNotConvertible =
    "The image or the text that was about the be transferred to/from the clipboard could not be "
    "converted to the appropriate format.";
constexpr const char* kUnknownError = "Unknown error while interacting with the clipboard: ";

// How long a caller waits for the main loop to take the request. It only runs out when no main
// loop is running at all; a caller must not wait for ever then.
constexpr auto kMainLoopWait = std::chrono::seconds(20);

// The encoded forms the clipboard offers; owned by GTK from set_with_data until it clears them.
struct Forms {
  std::string png;
  std::string bmp;
};

enum Target : guint { kPng = 0, kBmp = 1 };

void provide(GtkClipboard*, GtkSelectionData* selection, guint target, gpointer data) {
  const auto* forms = static_cast<const Forms*>(data);
  const std::string& bytes = target == kPng ? forms->png : forms->bmp;
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

void release(GtkClipboard*, gpointer data) { delete static_cast<Forms*>(data); }

struct Request {
  std::unique_ptr<Forms> forms;
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  Status result = success();
};

gboolean set_on_main_thread(gpointer data) {
  auto& request = **static_cast<std::shared_ptr<Request>*>(data);
  Status result = success();
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    result = Failure{std::string(kUnknownError) + "no display is open"};
  } else {
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
    static const GtkTargetEntry targets[] = {
        {const_cast<gchar*>("image/png"), 0, kPng},
        {const_cast<gchar*>("image/bmp"), 0, kBmp},
    };
    Forms* forms = request.forms.release();
    if (gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), provide, release,
                                    forms)) {
      // Lets a clipboard manager keep the image after the application ends.
      gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    } else {
      delete forms;
      result = Failure{std::string(kUnknownError) + "could not take ownership of the clipboard"};
    }
  }
  {
    std::lock_guard lock(request.mutex);
    request.result = std::move(result);
    request.done = true;
  }
  request.done_changed.notify_all();
  return G_SOURCE_REMOVE;
}

void forget_request(gpointer data) { delete static_cast<std::shared_ptr<Request>*>(data); }

class GtkClipboardImpl final : public Clipboard {
 public:
  Status set_image(const RgbaImage& image) override {
    auto png = encode_png(image);
    if (!png) return Failure{kNotConvertible};
    auto request = std::make_shared<Request>();
    request->forms = std::make_unique<Forms>(Forms{std::move(*png), encode_bmp_with_alpha(image)});

    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, set_on_main_thread,
                               new std::shared_ptr<Request>(request), forget_request);
    std::unique_lock lock(request->mutex);
    if (!request->done_changed.wait_for(lock, kMainLoopWait, [&] { return request->done; })) {
      return Failure{std::string(kUnknownError) + "the desktop did not answer"};
    }
    return request->result;
  }
};

}  // namespace

namespace shell {

Clipboard& desktop_clipboard() {
  static GtkClipboardImpl clipboard;
  return clipboard;
}

}  // namespace shell
}  // namespace tessaloom
