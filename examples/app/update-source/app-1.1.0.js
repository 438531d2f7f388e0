// The sample application's JavaScript bundle, version 1.1.0, as the update server offers it.
globalThis.__appVersion = "1.1.0";
