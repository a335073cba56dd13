/** The maker's support page on Ko-fi. */
export const SUPPORT_URL = "https://ko-fi.com/brenholt";

/** Open-source components that the application is built on, with their licences. */
export const THIRD_PARTY_CREDITS = [
  "GTK・WebKitGTK (LGPL-2.1-or-later / BSD-2-Clause)",
  "React・React Router (MIT)",
  "Vite (MIT)",
  "nlohmann/json・Brotli・libcurl・libsodium (MIT / curl / ISC)",
] as const;
