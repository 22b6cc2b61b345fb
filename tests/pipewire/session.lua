-- What the tests' session takes of WirePlumber (loaded by wireplumber.conf): the default nodes, and the policy
-- that links streams to them. The distribution's main.lua and policy.lua load the same parts, with the device
-- monitors and D-Bus services besides.

-- The distribution's default policy.
local policy = {
  ["move"] = true,
  ["follow"] = true,
  ["filter.forward-format"] = false,
  ["audio.no-dsp"] = false,
  ["duck.level"] = 0.3,
}

components = {
  { "libwireplumber-module-metadata", type = "module" },
  -- Chooses the default sink, and keeps no state from one run to the next.
  { "libwireplumber-module-default-nodes", type = "module", args = { ["use-persistent-storage"] = false } },
  -- The session items and links that the policy works with (policy-node.lua asks for endpoints too).
  { "libwireplumber-module-si-node", type = "module" },
  { "libwireplumber-module-si-audio-adapter", type = "module" },
  { "libwireplumber-module-si-standard-link", type = "module" },
  { "libwireplumber-module-si-audio-endpoint", type = "module" },
  { "libwireplumber-module-default-nodes-api", type = "module" },
  { "create-item.lua", type = "script/lua", args = policy },
  { "policy-node.lua", type = "script/lua", args = policy },
  -- Suspends a sink that has been idle for 5 s, as on a desktop.
  { "suspend-node.lua", type = "script/lua" },
}
