// A download asks the player first: the desktop's file chooser (GtkFileChooserNative, which goes through the
// desktop portal where there is one), opened in the XDG download folder with the page's name for the file
// made safe (no folder part, never hidden). Cancelled, nothing is written. A download started by a frame of
// another site than the page's is refused before anything is asked: the frame that started it is the one its
// request names as referrer (WebKit says no more about it); without a referrer, the address itself must be
// of the page's site.
#include "Downloads.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <libsoup/soup.h>

#include <string>

#include "platform/Debug.h"
#include "platform/KnownFolders.h"
#include "platform/Text.h"
#include "platform/WebSites.h"

namespace platform::webkit {
namespace {

constexpr char kWatched[] = "vx-downloads-watched";

void Say(std::string const& line) {
  OutputDebugString(FromUtf8(line));
}

// The site of an address (platform::SiteOf) in UTF-8; empty for none.
std::string SiteOf(char const* address) {
  return address ? ToUtf8(platform::SiteOf(FromUtf8(address))) : std::string();
}

// The address of the document that started the download, as its request's referrer says; else the download's
// own address.
std::string StartedBy(WebKitURIRequest* request) {
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request))
    if (char const* referrer = soup_message_headers_get_one(headers, "Referer")) return referrer;
  char const* address = webkit_uri_request_get_uri(request);
  return address ? address : "";
}

// The suggested name without a folder part and without leading dots or blanks, so that a download never lands
// under a hidden name by default; "download" when nothing is left.
std::string SafeName(char const* suggested) {
  std::string name = suggested ? suggested : "";
  if (auto const slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  name.erase(0, name.find_first_not_of(". \t"));
  return name.empty() ? "download" : name;
}

gboolean OnDecideDestination(WebKitDownload* download, char const* suggested, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  GtkWindow* parent = top && GTK_IS_WINDOW(top) && !GTK_IS_PLUG(top) ? GTK_WINDOW(top) : nullptr;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("保存文件", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "保存(_S)", "取消(_C)");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  gtk_file_chooser_set_current_folder(files, ToUtf8(GetDownloadFolder()).c_str());
  gtk_file_chooser_set_current_name(files, SafeName(suggested).c_str());
  char* chosen = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT
                     ? gtk_file_chooser_get_uri(files)
                     : nullptr;
  g_object_unref(chooser);
  if (chosen) {
    // The player chose the file, and agreed to replace one that was there.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, chosen);
    Say(std::string("download to ") + chosen);
    g_free(chosen);
  } else {
    Say("download cancelled by the player");
    webkit_download_cancel(download);
  }
  return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  WebKitWebView* view = webkit_download_get_web_view(download);
  std::string const address = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  std::string const page = SiteOf(view ? webkit_web_view_get_uri(view) : nullptr);
  std::string const starter = SiteOf(StartedBy(request).c_str());
  if (!view || page.empty() || starter != page) {
    Say("download refused: " + address + " was started by " + (starter.empty() ? "no site" : starter) +
        ", not by the page's site " + (page.empty() ? "(none)" : page));
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
}

}  // namespace

void WatchDownloads(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), kWatched)) return;
  g_object_set_data(G_OBJECT(context), kWatched, GINT_TO_POINTER(1));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace platform::webkit
