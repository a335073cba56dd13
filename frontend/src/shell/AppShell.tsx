import { Link, Outlet, useLocation } from "react-router";
import { isNavItemActive, NAV_ITEMS } from "./navItems";

export function AppShell() {
  const { pathname } = useLocation();
  return (
    <div className="app-shell">
      <nav className="app-shell__nav" aria-label="画面切り替え">
        <div className="app-shell__brand">Dorvale</div>
        <ul className="app-shell__nav-list">
          {NAV_ITEMS.map((item) => {
            const active = isNavItemActive(pathname, item.path);
            return (
              <li key={item.path}>
                <Link
                  to={item.path}
                  className={
                    active
                      ? "app-shell__nav-link app-shell__nav-link--active"
                      : "app-shell__nav-link"
                  }
                  aria-current={active ? "page" : undefined}
                >
                  {item.label}
                </Link>
              </li>
            );
          })}
        </ul>
      </nav>
      <main className="app-shell__main">
        <Outlet />
      </main>
    </div>
  );
}
