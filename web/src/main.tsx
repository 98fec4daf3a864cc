import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router";
// The page's typeface ships inside the program, so text looks the same on every machine, offline.
import "@fontsource-variable/inter";
import "./ui/theme.css";
import { routes } from "./app/routes";
import { preparePage } from "./app/start";

void preparePage().then(() => {
  const router = createBrowserRouter(routes);
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  );
});
