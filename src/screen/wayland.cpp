/*
 * Reads the outputs of a Wayland compositor over a connection that lasts for one call. The
 * registry listener binds each output as it is announced, and the output listener fills in its
 * record; both run only inside the two round trips of waylandOutputs(). They share a Listening on
 * that function's stack, so the connection has to be closed before it returns.
 */
#include "wayland.h"

#include <wayland-client.h>

#include <QtGlobal>
#include <memory>

namespace olvenna {

namespace {

// The records are held by pointer because each output's listener keeps the address of its own,
// which must not move when a later output makes the vector grow.
struct Listening {
    std::vector<std::unique_ptr<WaylandOutput>> outputs;
    std::vector<wl_output*> proxies;
};

void geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
    int32_t transform)
{
    auto* output = static_cast<WaylandOutput*>(data);
    output->place = QPoint(x, y);
    // A quarter turn either way (flipped or not): the mode's width stands upright.
    output->turned = transform % 2 == 1;
}

// An output may list several modes; only the current one is kept.
void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<WaylandOutput*>(data)->mode = QSize(width, height);
}

// Empty but needed: libwayland aborts on an event whose handler is null.
void done(void*, wl_output*) {}

void scale(void* data, wl_output*, int32_t factor) { static_cast<WaylandOutput*>(data)->scale = factor > 0 ? factor : 1; }

// Bound at version 2: the later events (name, description) never come.
const wl_output_listener OutputListener = [] {
    wl_output_listener listener{};
    listener.geometry = geometry;
    listener.mode = mode;
    listener.done = done;
    listener.scale = scale;
    return listener;
}();

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // The scale event came with version 2 of wl_output, so older outputs are passed over.
    if (qstrcmp(interface, wl_output_interface.name) != 0 || version < 2)
        return;
    auto* listening = static_cast<Listening*>(data);
    auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    listening->outputs.push_back(std::make_unique<WaylandOutput>());
    listening->proxies.push_back(output);
    wl_output_add_listener(output, &OutputListener, listening->outputs.back().get());
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener{global, globalRemove};

} // namespace

std::vector<WaylandOutput> waylandOutputs()
{
    // wl_display_connect() would take over the descriptor named here and unset the variable,
    // leaving Qt without its connection.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {};
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return {};
    Listening listening;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &listening);
    // The first round trip announces the outputs, the second brings what each tells of itself.
    const bool told = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    for (wl_output* output : listening.proxies)
        wl_output_destroy(output);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // After a failed round trip the records may be half filled, so none are returned.
    std::vector<WaylandOutput> outputs;
    if (told)
        for (const auto& output : listening.outputs) {
            outputs.push_back(*output);
            // The sides are swapped only now, when both the transform and the mode are known,
            // whichever came first: 1920 × 1080 becomes 1080 × 1920.
            if (output->turned)
                outputs.back().mode.transpose();
        }
    return outputs;
}

} // namespace olvenna
