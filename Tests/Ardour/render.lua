-- Loads a session whose tracks already carry audio, inserts a VST3 plug-in on the main
-- track, sets its parameters by name, optionally wires a key track into the plug-in's
-- sidechain input, exports the session range as 32-bit float WAV and optionally saves.
--
-- Environment (all set by run-rig):
--   RIG_LUA_DIR        folder of this script
--   RIG_SESSION_DIR    session folder;  RIG_SESSION_NAME  snapshot name
--   RIG_PLUGIN         the plug-in's VST3 uid or name, or "none" for no plug-in
--   RIG_PARAMS         "Name=Value;Name=Value" in the plain range Ardour reports; "#N=Value"
--                      sets control port N (when two ports share a name)
--   RIG_MAIN_TRACK     track that gets the plug-in (default "In")
--   RIG_KEY_TRACK      optional: track whose pre-fader send feeds the sidechain input
--   RIG_BYPASS         "1": disable the plug-in (Ardour's bypass) before exporting
--   RIG_PRESET         export preset uuid;  RIG_EXPORT_DIR, RIG_EXPORT_NAME  export file
--   RIG_SAVE           "1": save the session (before the export)
dofile(os.getenv("RIG_LUA_DIR") .. "/engine.lua")
rig_start_engine()

local sdir = rig_env("RIG_SESSION_DIR")
local sname = rig_env("RIG_SESSION_NAME")
if load_session(sdir, sname) == nil then rig_fail("could not load session " .. sdir) end

local main = Session:route_by_name(rig_env("RIG_MAIN_TRACK", "In"))
if main:isnil() then rig_fail("no main track") end
local track = main:to_track()
if track:playlist():region_list():size() < 1 then rig_fail("main track has no region") end

do
  local out = main:output()
  for i = 0, out:n_ports():n_audio() - 1 do
    if not out:audio(i):connected() then rig_fail(out:audio(i):name() .. " is connected nowhere") end
  end
end

local uid = rig_env("RIG_PLUGIN")
local proc = nil

local function insert_plugin()
  proc = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.VST3, "")
  if proc:isnil() then rig_fail("Ardour found no VST3 plug-in " .. uid .. " (scanned?)") end
  if main:add_processor_by_index(proc, 0, nil, true) ~= 0 then rig_fail("insert refused") end
  local pi = proc:to_insert()
  local plug = pi:plugin(0)
  print(string.format("RIG plugin: name=%s maker=%s uid=%s", plug:name(), plug:maker(), plug:unique_id()))

  -- The control index of set_processor_param counts every control port, outputs included.
  local by_name = {}
  local by_index = {}
  local n_controls = 0
  for j = 0, plug:parameter_count() - 1 do
    local cid, ok = plug:nth_parameter(j, true)
    if not ok[2] then break end
    n_controls = j + 1
    local pd = ARDOUR.ParameterDescriptor()
    local _, ref = plug:get_parameter_descriptor(cid, pd)
    pd = ref[2]
    local label = plug:parameter_label(cid)
    local dir = plug:parameter_is_input(cid) and "in" or "out"
    print(string.format("RIG port %d: id=%d name=\"%s\" %s lower=%g upper=%g normal=%g toggled=%s integer=%s",
      j, cid, label, dir, pd.lower, pd.upper, pd.normal, tostring(pd.toggled), tostring(pd.integer_step)))
    if dir == "in" then
      by_index[j] = { index = j, lower = pd.lower, upper = pd.upper }
      if by_name[label] ~= nil then by_name[label].duplicate = true
      else by_name[label] = { index = j, lower = pd.lower, upper = pd.upper } end
    end
  end
  print("RIG control ports: " .. n_controls)

  for item in string.gmatch(os.getenv("RIG_PARAMS") or "", "[^;]+") do
    local name, value = string.match(item, "^%s*(.-)%s*=%s*(.-)%s*$")
    local v = tonumber(value)
    if name == nil or v == nil then rig_fail("bad parameter setting '" .. item .. "'") end
    local port = by_name[name]
    local n = tonumber(string.match(name, "^#(%d+)$") or "")
    if n ~= nil then port = by_index[n] end  -- "#N" addresses control port N (for twin names)
    if port == nil then rig_fail("the plug-in has no input control named '" .. name .. "'") end
    if port.duplicate and n == nil then
      rig_fail("more than one input control is named '" .. name .. "': use #INDEX")
    end
    if not ARDOUR.LuaAPI.set_processor_param(proc, port.index, v) then
      rig_fail(string.format("set_processor_param(%d, %g) refused for '%s' (range %g..%g)",
        port.index, v, name, port.lower, port.upper))
    end
    print(string.format("RIG set \"%s\" = %g (index %d, reads back %g)", name, v, port.index,
      ARDOUR.LuaAPI.get_processor_param(proc, port.index, true)))
  end

  local key_name = os.getenv("RIG_KEY_TRACK")
  if key_name ~= nil and key_name ~= "" then
    local key = Session:route_by_name(key_name)
    if key:isnil() then rig_fail("no key track " .. key_name) end
    if not main:add_sidechain(proc) then rig_fail("add_sidechain refused") end
    local sc = pi:sidechain_input()
    if sc:isnil() then rig_fail("no sidechain input after add_sidechain") end
    -- The key is heard only through the sidechain, not in the mix.
    key:output():disconnect_all(nil)
    local send = ARDOUR.LuaAPI.new_send(Session, key, key:amp())
    if send:isnil() then rig_fail("new_send failed") end
    local sout = send:to_ioprocessor():output()
    local n_sc = sc:n_ports():n_audio()
    local n_send = sout:n_ports():n_audio()
    if n_sc < 1 then rig_fail("sidechain input has no audio port") end
    for i = 0, math.min(n_sc, n_send) - 1 do
      if sout:audio(i):connect(sc:audio(i):name()) ~= 0 then rig_fail("could not connect the send") end
      print(string.format("RIG sidechain: %s -> %s", sout:audio(i):name(), sc:audio(i):name()))
    end
  end

  print(string.format("RIG streams: in=%d out=%d natural-in=%d natural-out=%d sidechain=%s",
    pi:input_streams():n_audio(), pi:output_streams():n_audio(),
    pi:natural_input_streams():n_audio(), pi:natural_output_streams():n_audio(),
    tostring(pi:has_sidechain())))

  if os.getenv("RIG_BYPASS") == "1" then
    pi:enable(false)
    print("RIG bypass: plug-in disabled, enabled=" .. tostring(pi:enabled()))
  end

  -- Let a few cycles run so that parameter changes and latency reports have been processed.
  for _ = 1, 4 do ARDOUR.LuaAPI.wait_for_process_callback(1, 1000) end
  print("RIG latency: " .. (proc and proc:signal_latency() or 0))
  print("RIG route latency: " .. main:signal_latency())
end

if uid == "none" then
  print("RIG plugin: none (the track plays straight to the master bus)")
else
  insert_plugin()
end

if os.getenv("RIG_SAVE") == "1" then
  -- Saved before the export, so that the state on disk is the one that was rendered.
  if Session:save_state("", false, false, false, false, false) ~= 0 then rig_fail("save failed") end
  print("RIG saved: " .. sdir .. "/" .. sname .. ".ardour")
end

local ex = Session:simple_export()
if not ex:set_preset(rig_env("RIG_PRESET")) then rig_fail("export preset not found") end
ex:set_name(rig_env("RIG_EXPORT_NAME"))
ex:set_folder(rig_env("RIG_EXPORT_DIR"))
ex:set_range(Session:current_start_sample(), Session:current_end_sample())
if not ex:check_outputs() then rig_fail("export: master outputs not usable") end
if not ex:run_export() then rig_fail("export failed") end
print(string.format("RIG export: %s/%s.wav (%d..%d)", rig_env("RIG_EXPORT_DIR"),
  rig_env("RIG_EXPORT_NAME"), Session:current_start_sample(), Session:current_end_sample()))

-- Output controls (meters, gain reduction) as the last exported block left them.
if proc ~= nil then
  local plug = proc:to_insert():plugin(0)
  for j = 0, plug:parameter_count() - 1 do
    local cid, ok = plug:nth_parameter(j, true)
    if not ok[2] then break end
    if plug:parameter_is_output(cid) then
      print(string.format("RIG output port %d \"%s\" after export: %g", j, plug:parameter_label(cid),
        ARDOUR.LuaAPI.get_processor_param(proc, j, true)))
    end
  end
end
close_session()
print("RIG done")
