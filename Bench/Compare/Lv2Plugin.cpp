/*
 * Hosts one stereo LV2 plug-in through lilv, with buffers and control values that the plug-in
 * reads and writes in place. load finds the plug-in in a single bundle, instantiates it, connects
 * every port to memory owned by the Lv2Plugin and activates it. After that set and fill only write
 * to this memory, process runs the plug-in over it, and outInRms compares what is left there. The
 * connected vectors must therefore keep their size and place as long as the instance lives.
 */
#include "Lv2Plugin.h"

#include "BenchPlugins.h"

#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>

namespace bench
{

// Owns the world and the instance. The plugin pointer belongs to the world and is not freed
// separately.
struct Lv2Plugin::Lilv
{
  LilvWorld* world = nullptr;
  const LilvPlugin* plugin = nullptr;
  LilvInstance* instance = nullptr;
  ~Lilv()
  {
    // The instance goes before the world that its plug-in data came from; the null checks cover a
    // load that stopped early.
    if (instance)
    {
      lilv_instance_deactivate(instance);
      lilv_instance_free(instance);
    }
    if (world)
      lilv_world_free(world);
  }

  // The index of the port with this symbol, or -1.
  int port(const std::string& symbol) const
  {
    LilvNode* node = lilv_new_string(world, symbol.c_str());
    const LilvPort* p = lilv_plugin_get_port_by_symbol(plugin, node);
    lilv_node_free(node);
    return p ? static_cast<int>(lilv_port_get_index(plugin, p)) : -1;
  }
};

std::unique_ptr<Lv2Plugin> Lv2Plugin::load(const std::string& bundleDir, const std::string& uri,
                                           const std::vector<std::string>& audioIn,
                                           const std::vector<std::string>& audioOut, int maxBlock,
                                           std::string* error)
{
  std::unique_ptr<Lv2Plugin> p(new Lv2Plugin());
  p->lilv = std::make_unique<Lilv>();
  Lilv& l = *p->lilv;
  l.world = lilv_world_new();
  // The trailing slash marks the URI as a directory, which lilv requires for a bundle.
  LilvNode* bundle = lilv_new_file_uri(l.world, nullptr, (bundleDir + "/").c_str());
  lilv_world_load_bundle(l.world, bundle);
  lilv_node_free(bundle);
  LilvNode* id = lilv_new_uri(l.world, uri.c_str());
  l.plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(l.world), id);
  lilv_node_free(id);
  if (!l.plugin)
  {
    *error = "no plug-in " + uri + " in " + bundleDir;
    return nullptr;
  }
  // A list holding only its null terminator: the host offers no features.
  const LV2_Feature* noFeatures[] = {nullptr};
  l.instance = lilv_plugin_instantiate(l.plugin, kRate, noFeatures);
  if (!l.instance)
  {
    *error = "could not instantiate " + uri;
    return nullptr;
  }
  const uint32_t ports = lilv_plugin_get_num_ports(l.plugin);
  // Sized once, before any address is handed out; a later resize would leave the plug-in with
  // dangling pointers.
  p->controls.assign(ports, 0.0f);
  std::vector<float> minimum(ports), maximum(ports), defaults(ports);
  lilv_plugin_get_port_ranges_float(l.plugin, minimum.data(), maximum.data(), defaults.data());
  for (uint32_t i = 0; i < ports; ++i)
  {
    // lilv reports NaN for a port without a default; 0 keeps it out of the plug-in's input.
    p->controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
    lilv_instance_connect_port(l.instance, i, &p->controls[i]); // audio ports are set below
  }
  for (int c = 0; c < 2; ++c)
  {
    p->in[c].assign(static_cast<size_t>(maxBlock), 0.0f);
    p->out[c].assign(static_cast<size_t>(maxBlock), 0.0f);
    // Both symbol lists need at least two entries, left then right.
    const int i = l.port(audioIn[static_cast<size_t>(c)]);
    const int o = l.port(audioOut[static_cast<size_t>(c)]);
    if (i < 0 || o < 0)
    {
      *error = "an audio port of " + uri + " was not found by its symbol";
      return nullptr;
    }
    lilv_instance_connect_port(l.instance, static_cast<uint32_t>(i), p->in[c].data());
    lilv_instance_connect_port(l.instance, static_cast<uint32_t>(o), p->out[c].data());
  }
  // Activated only once every port has a buffer.
  lilv_instance_activate(l.instance);
  return p;
}

Lv2Plugin::~Lv2Plugin() = default;

// Writes straight into the connected float, so the next run sees it; the value is not clamped to
// the port's range.
bool Lv2Plugin::set(const std::string& symbol, double value)
{
  const int i = lilv->port(symbol);
  if (i < 0)
    return false;
  controls[static_cast<size_t>(i)] = static_cast<float>(value);
  return true;
}

void Lv2Plugin::fill(int at, int n)
{
  // The float buffers select the material's float copy, so nothing is converted here.
  const Material& m = TheMaterial();
  for (int c = 0; c < 2; ++c)
    m.copy(c, at, n, in[c].data());
}

void Lv2Plugin::process(int n)
{
  // n must not exceed the maxBlock given to load, the length of the audio buffers.
  lilv_instance_run(lilv->instance, static_cast<uint32_t>(n));
}

double Lv2Plugin::outInRms(int n) const
{
  double sumIn = 0;
  double sumOut = 0;
  for (int i = 0; i < n; ++i)
  {
    sumIn += static_cast<double>(in[0][static_cast<size_t>(i)]) * in[0][static_cast<size_t>(i)];
    sumOut += static_cast<double>(out[0][static_cast<size_t>(i)]) * out[0][static_cast<size_t>(i)];
  }
  return sumIn > 0 ? std::sqrt(sumOut / sumIn) : 0.0;
}

std::unique_ptr<Lv2Plugin> LoadDarc(const std::string& bundleDir, int maxBlock, std::string* error)
{
  std::unique_ptr<Lv2Plugin> d = Lv2Plugin::load(bundleDir, "http://gareus.org/oss/lv2/darc#stereo",
                                                 {"inL", "inR"}, {"outL", "outR"}, maxBlock, error);
  if (!d)
    return nullptr;
  // A 4:1 ratio leaves 1/4 of each dB above the threshold, so the reduction is 1 - 1/4 = 0.75: 8
  // dB over comes out as 2 dB over. Attack and release are in seconds, 0.01 being 10 ms.
  const bool ok = d->set("enable", 1) && d->set("hold", 0) && d->set("inputgain", 0) &&
                  d->set("threshold", -40) && d->set("Ratio", 0.75) && d->set("attack", 0.01) &&
                  d->set("release", 0.1);
  if (!ok)
  {
    *error = "a darc control port was not found by its symbol";
    return nullptr;
  }
  return d;
}

} // namespace bench
