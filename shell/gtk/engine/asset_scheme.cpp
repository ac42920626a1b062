/*
 * Answers page requests for the local scheme straight from memory. Registration hands the web
 * context a pointer to the config, which comes back with each request; the path then picks an
 * asset, and its bytes, MIME type and optional policy header become the response. Nothing is
 * written to the config, so requests share it without keeping state of their own.
 */
#include "shell/gtk/engine/asset_scheme.h"

#include <string>

#include "shell/gtk/gobject_ptr.h"
#include "shell/local_scheme.h"

namespace shell::gtk {
namespace {

constexpr const char* kFallbackPath = "/index.html";

// An unknown path such as "/settings" yields the "/index.html" entry and is then answered with
// status 200, not an error. Null comes back only when that entry is missing too.
const Asset* find_asset(const AppConfig& config, const std::string& path) {
  auto found = config.assets.find(path);  // the root, like any path without an asset, falls back
  if (found == config.assets.end()) found = config.assets.find(kFallbackPath);
  return found == config.assets.end() ? nullptr : &found->second;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& config = *static_cast<const AppConfig*>(user_data);
  const Asset* asset = find_asset(config, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset");
    webkit_uri_scheme_request_finish_error(request, error);
    // The request keeps its own copy of the error, so this one is still ours to free.
    g_error_free(error);
    return;
  }
  // The bytes are static, so the stream can point at them without copying.
  GObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_data(asset->bytes.data(), asset->bytes.size(), nullptr));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  if (config.content_security_policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", config.content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AppConfig& config) {
  const std::string scheme(kLocalScheme);
  // The cast only fits the untyped user data; serve_asset reads it back as const. With no destroy
  // callback, the context never frees the config.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_asset, const_cast<AppConfig*>(&config),
                                         nullptr);
  // Secure, so pages get secure-context APIs; local, so remote pages cannot load it.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

}  // namespace shell::gtk
