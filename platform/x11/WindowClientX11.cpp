/*
 * Asks the X server's X-Resource extension, over the calling thread's own connection, which local
 * process is behind the client that created a window.
 */
#include "WindowClientX11.h"

#include <xcb/res.h>

#include <cstdlib>

#include "ThreadConnectionX11.h"

namespace platform::x11 {

std::optional<pid_t> WindowClientProcess(HWND window) {
  xcb_connection_t* connection = window ? ThreadConnection() : nullptr;
  if (!connection) return std::nullopt;
  xcb_query_extension_reply_t const* extension = xcb_get_extension_data(connection, &xcb_res_id);
  if (!extension || !extension->present) return std::nullopt;
  // The server finds the client by the id's client bits, whether or not the window still exists.
  xcb_res_client_id_spec_t const client{std::uint32_t(window), XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  auto const cookie = xcb_res_query_client_ids(connection, 1, &client);
  xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(connection, cookie, nullptr);
  // A failed request gives no reply, and the answer is nullopt.
  if (!reply) return std::nullopt;
  std::optional<pid_t> process;
  // Only an id that carries the local-client-pid mask with exactly one value is taken as the pid.
  // If none qualifies, the result stays nullopt.
  for (auto id = xcb_res_query_client_ids_ids_iterator(reply); id.rem; xcb_res_client_id_value_next(&id))
    if ((id.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
        xcb_res_client_id_value_value_length(id.data) == 1)
      process = pid_t(*xcb_res_client_id_value_value(id.data));
  std::free(reply);
  return process;
}

}  // namespace platform::x11
