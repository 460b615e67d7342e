-- Loads a saved session, inserts a VST3 plug-in at the top of a track, saves and quits; prints
-- the ids that the GUI's window entry needs.
--
-- Environment:
--   RIG_LUA_DIR        folder of the rig's engine.lua
--   RIG_SESSION_DIR    session folder;  RIG_SESSION_NAME  snapshot name
--   RIG_PLUGIN         the plug-in's VST3 uid or name
--   RIG_MAIN_TRACK     the track that gets it (default "In")
dofile(os.getenv("RIG_LUA_DIR") .. "/engine.lua")
rig_start_engine()

local sdir = rig_env("RIG_SESSION_DIR")
local sname = rig_env("RIG_SESSION_NAME")
if load_session(sdir, sname) == nil then rig_fail("could not load session " .. sdir) end

local route = Session:route_by_name(rig_env("RIG_MAIN_TRACK", "In"))
if route:isnil() then rig_fail("no track " .. rig_env("RIG_MAIN_TRACK", "In")) end

local uid = rig_env("RIG_PLUGIN")
local proc = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.VST3, "")
if proc:isnil() then rig_fail("Ardour found no VST3 plug-in " .. uid .. " (scanned?)") end
if route:add_processor_by_index(proc, 0, nil, true) ~= 0 then rig_fail("insert refused") end
local plug = proc:to_insert():plugin(0)
print(string.format("RIG plugin: name=%s maker=%s uid=%s", plug:name(), plug:maker(), plug:unique_id()))
print("RIG route id: " .. route:to_stateful():id():to_s())
print("RIG processor id: " .. proc:to_stateful():id():to_s())

if Session:save_state("", false, false, false, false, false) ~= 0 then rig_fail("save failed") end
close_session()
print("RIG done")
