import { useCallback, useEffect, useState } from "react";
import {
  getLoginState,
  onLoginStateChange,
  openCrowdworksLogin,
  openCrowdworksTimesheets,
} from "../api/commands";
import type { LoginState } from "../api/types";
import type { LoadStatus } from "./useSettings";

export interface LoginStateView {
  loginState: LoginState;
  status: LoadStatus;
  /** Opens the service's login page. */
  login: () => Promise<null>;
  /** Opens the service's timesheet page in a visible window. */
  checkSession: () => Promise<null>;
}

/** The service window's login state: asked once, then followed through its event. */
export function useLoginState(): LoginStateView {
  const [loginState, setLoginState] = useState<LoginState>("unknown");
  const [status, setStatus] = useState<LoadStatus>("loading");

  useEffect(() => {
    let active = true;
    let unlisten: (() => void) | null = null;
    getLoginState().then(
      (state) => {
        if (!active) return;
        setLoginState(state);
        setStatus("ready");
      },
      () => {
        if (active) setStatus("error");
      },
    );
    onLoginStateChange((state) => {
      if (active) setLoginState(state);
    }).then(
      (remove) => {
        if (active) unlisten = remove;
        else remove();
      },
      () => {
        // Without the subscription the badge shows the answer of the first query only.
      },
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);

  const login = useCallback(() => openCrowdworksLogin(), []);
  const checkSession = useCallback(() => openCrowdworksTimesheets(true), []);
  return { loginState, status, login, checkSession };
}
