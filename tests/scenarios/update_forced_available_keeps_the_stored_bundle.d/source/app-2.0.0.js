globalThis.__appVersion = "2.0.0";
