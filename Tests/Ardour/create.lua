-- Creates an empty session with one stereo audio track per name in RIG_TRACKS
-- (comma-separated), saves it and quits. Audio is put onto the tracks afterwards by
-- writing sources and regions into the saved session file (the headless interpreter
-- has no import call).
dofile(os.getenv("RIG_LUA_DIR") .. "/engine.lua")
rig_start_engine()

local dir = rig_env("RIG_SESSION_DIR")
local name = rig_env("RIG_SESSION_NAME")
local s = create_session(dir, name, 48000)
if s == nil then rig_fail("create_session failed for " .. dir) end

for tname in string.gmatch(rig_env("RIG_TRACKS"), "[^,]+") do
  local tl = Session:new_audio_track(2, 2, nil, 1, tname, ARDOUR.PresentationInfo.max_order,
                                     ARDOUR.TrackMode.Normal, true)
  if tl:size() ~= 1 then rig_fail("could not create track " .. tname) end
  print("RIG track: " .. tl:front():name())
end
-- Ardour connects new tracks to the master bus from a thread of its own; wait for it, and
-- connect by hand what it has not done, so that the saved session always plays through.
local master_in = Session:master_out():input()
for tname in string.gmatch(rig_env("RIG_TRACKS"), "[^,]+") do
  local out = Session:route_by_name(tname):output()
  for i = 0, out:n_ports():n_audio() - 1 do
    local port = out:audio(i)
    local want = master_in:audio(i):name()
    for _ = 1, 50 do
      if port:connected_to(want) then break end
      ARDOUR.LuaAPI.usleep(20000)
    end
    if not port:connected_to(want) then
      print("RIG connecting by hand: " .. port:name() .. " -> " .. want)
      if port:connect(want) ~= 0 then rig_fail("cannot connect " .. port:name()) end
    end
    if not port:connected_to(want) then rig_fail(port:name() .. " not connected to " .. want) end
    print("RIG connection: " .. port:name() .. " -> " .. want)
  end
end
Session:save_state("", false, false, false, false, false)
close_session()
print("RIG created: " .. dir)
