// The dialog plug-in on GTK: file and folder choosers through GtkFileChooserNative (the
// desktop's own chooser where a portal offers it), message, confirm and ask as GTK message
// dialogs. Every dialog is shown without blocking the main loop and answers when closed.
#include <gtk/gtk.h>

#include <memory>

#include "shell/gtk/g_owned.hpp"
#include "shell/gtk/native_window.hpp"
#include "shell/picked_paths.hpp"
#include "shell/platform.hpp"
#include "shell/plugins/dialog/dialog_options.hpp"

namespace tessaloom::shell {
namespace {

// What a file chooser needs once the command has returned: where to send the answer, and whether
// the page expects an array or a single path.
struct PendingChooser {
  PluginResponder respond;
  bool multiple;
};

// A path handed to the page is remembered: the user's choice lets the page copy that file.
Json chosen_path(const char* filename) {
  // JSON strings hold UTF-8, so a file name in another encoding becomes null and is not remembered
  // either.
  if (filename == nullptr || !g_utf8_validate(filename, -1, nullptr)) return nullptr;
  remember_picked_path(filename);
  return std::string(filename);
}

// Takes over the PendingChooser allocated in show_file_chooser and frees it on return, so it must
// run once per chooser.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  // The chooser's own reference, taken when it was made, ends with its answer.
  auto chooser_ref = gtk::GObjectRef<GtkNativeDialog>::adopt(dialog);
  // Stays null when the user cancels or closes the chooser.
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // Names that chosen_path turns down are left out, so an accepted choice can still give a
    // shorter or even an empty array, which differs from the null of a cancelled one.
    if (pending->multiple) {
      answer = Json::array();
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* item = files; item != nullptr; item = item->next) {
        gtk::GCharPtr filename(static_cast<gchar*>(item->data));
        Json path = chosen_path(filename.get());
        if (!path.is_null()) answer.push_back(std::move(path));
      }
      // Frees the list's nodes alone; the names were handed to GCharPtr one by one in the loop.
      g_slist_free(files);
    } else {
      gtk::GCharPtr filename(gtk_file_chooser_get_filename(chooser));
      answer = chosen_path(filename.get());
    }
  }
  pending->respond.resolve(answer);
}

// Returns as soon as the chooser is on screen; the page's answer comes later from
// on_chooser_response. Options that cannot be read are rejected before any GTK object exists, so
// nothing has to be released on that path.
void show_file_chooser(PluginCall& call, bool save) {
  auto options = read_file_dialog_options(PluginArgs(call));
  if (!options) return call.respond.reject(options.error());
  // save outranks the directory option, here and in the default title.
  const GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = options->title;
  if (title.empty()) title = save ? "Save File" : options->directory ? "Select Folder" : "Open File";

  // The two null labels let GTK supply its own accept and cancel texts. The reference returned
  // here is held until on_chooser_response adopts it.
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), gtk::gtk_window_of(call.host->main_window()), action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, options->multiple && !save);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (options->default_path) {
    const std::string& path = *options->default_path;
    // An existing folder is simply opened. For a save, "/data/out/a.png" opens "/data/out" and
    // proposes "a.png"; if that folder does not exist, just the name is proposed. For an open, the
    // path itself is preselected.
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else if (save) {
      gtk::GCharPtr folder(g_path_get_dirname(path.c_str()));
      gtk::GCharPtr name(g_path_get_basename(path.c_str()));
      if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder.get());
      gtk_file_chooser_set_current_name(chooser, name.get());
    } else {
      gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  }
  for (const auto& filter : options->filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
    // The chooser takes over the new filter's floating reference, so it is not released here.
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }

  // Lives on the heap because the PluginCall is gone by the time the user answers. The flag
  // repeats the condition given to set_select_multiple, so the answer is an array exactly when
  // several files could be chosen.
  auto* pending = new PendingChooser{call.respond, options->multiple && !save};
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// Answers true for OK or Yes and false for anything else, including a window closed without a
// button, even when OK is the sole button. The dialog does not go away by itself after a response,
// so it is destroyed here.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PluginResponder> respond(static_cast<PluginResponder*>(data));
  respond->resolve(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Serves message, confirm and ask: the button set comes from the command, the texts and the kind
// from the page's options. Like the chooser, it returns at once, and on_message_response sends the
// answer.
void show_message(PluginCall& call, MessageButtons buttons) {
  auto options = read_message_dialog_options(PluginArgs(call));
  if (!options) return call.respond.reject(options.error());
  // An error or warning kind decides the type whatever the buttons are; otherwise a lone OK makes
  // it information and two buttons make it a question.
  const GtkMessageType type = options->kind == MessageKind::error     ? GTK_MESSAGE_ERROR
                              : options->kind == MessageKind::warning ? GTK_MESSAGE_WARNING
                              : buttons == MessageButtons::ok         ? GTK_MESSAGE_INFO
                                                                      : GTK_MESSAGE_QUESTION;
  // The text goes in as a "%s" argument: never read as a format or as markup.
  GtkWidget* dialog = gtk_message_dialog_new(gtk::gtk_window_of(call.host->main_window()),
                                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                                                         GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", options->message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options->title.value_or("Tessaloom").c_str());
  auto* box = GTK_DIALOG(dialog);
  // The response that Enter gives, which is OK except in the Yes/No case. A new accepting response
  // must also be added to on_message_response, or it would be answered as false.
  gint accept = GTK_RESPONSE_OK;
  // The dialog was made without buttons so that labels can be replaced one by one. An underscore
  // in a label marks the next letter as its keyboard shortcut, also in labels that the page
  // supplies.
  switch (buttons) {
    case MessageButtons::ok:
      gtk_dialog_add_button(box, options->ok_label.value_or("_OK").c_str(), GTK_RESPONSE_OK);
      break;
    case MessageButtons::ok_cancel:
      gtk_dialog_add_button(box, options->cancel_label.value_or("_Cancel").c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(box, options->ok_label.value_or("_OK").c_str(), GTK_RESPONSE_OK);
      break;
    case MessageButtons::yes_no:
      gtk_dialog_add_button(box, options->cancel_label.value_or("_No").c_str(), GTK_RESPONSE_NO);
      gtk_dialog_add_button(box, options->ok_label.value_or("_Yes").c_str(), GTK_RESPONSE_YES);
      accept = GTK_RESPONSE_YES;
      break;
  }
  gtk_dialog_set_default_response(box, accept);
  // The copied responder belongs to on_message_response, which frees it after answering.
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new PluginResponder(call.respond));
  gtk_widget_show(dialog);
}

}  // namespace

// Five commands share two functions: open and save differ by a flag and answer with a path, an
// array or null, while message, confirm and ask differ by button set and answer with a boolean.
Plugin make_dialog_plugin() {
  Plugin plugin{"dialog", {}, {}};
  plugin.commands["open"] = [](PluginCall call) { show_file_chooser(call, false); };
  plugin.commands["save"] = [](PluginCall call) { show_file_chooser(call, true); };
  plugin.commands["message"] = [](PluginCall call) { show_message(call, MessageButtons::ok); };
  plugin.commands["confirm"] = [](PluginCall call) { show_message(call, MessageButtons::ok_cancel); };
  plugin.commands["ask"] = [](PluginCall call) { show_message(call, MessageButtons::yes_no); };
  return plugin;
}

}  // namespace tessaloom::shell
