-- Shared start-up for the rig's headless scripts: the Dummy backend must run before
-- anything else touches sessions or plug-ins.

-- Line-buffered, so that the driver sees every RIG line even when Ardour dies later.
io.stdout:setvbuf("line")
function rig_start_engine()
  assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
  assert(AudioEngine:set_device_name("Silence") == 0, "Dummy device 'Silence' refused")
  assert(AudioEngine:set_sample_rate(48000) == 0, "sample rate 48000 refused")
  assert(AudioEngine:set_buffer_size(512) == 0, "buffer size 512 refused")
  assert(AudioEngine:start(false) == 0, "audio engine did not start")
  assert(AudioEngine:running(), "audio engine not running")
  print("RIG engine: backend=" .. AudioEngine:current_backend_name() .. " running")
end

function rig_env(name, default)
  local v = os.getenv(name)
  if v == nil or v == "" then
    if default == nil then error("environment variable " .. name .. " is not set") end
    return default
  end
  return v
end

function rig_fail(msg)
  print("RIG FAIL: " .. msg)
  os.exit(1)
end
