import { useEffect, useState } from "react";
import { getVersion } from "../native";

/** The application's version; null until it is known, "不明" when it cannot be had. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let active = true;
    getVersion().then(
      (answer) => {
        if (active) setVersion(answer);
      },
      () => {
        if (active) setVersion("不明");
      },
    );
    return () => {
      active = false;
    };
  }, []);
  return version;
}
