// The page's routes: four pages inside the one root layout. Each has its own error view, so one
// page that fails to render leaves the layout and the way back to the others.
import type { RouteObject } from "react-router";
import { CanvasPage } from "../features/canvas";
import { Dashboard } from "../features/dashboard";
import { ModelsPage } from "../features/models";
import { SettingsPage } from "../features/settings";
import { RootLayout } from "./RootLayout";
import { RouteError } from "./RouteError";

export const routes: RouteObject[] = [
  {
    id: "RootRoute",
    path: "/",
    element: <RootLayout />,
    errorElement: <RouteError />,
    children: [
      { id: "IndexRoute", index: true, element: <Dashboard />, errorElement: <RouteError /> },
      { id: "CanvasRoute", path: "canvas", element: <CanvasPage />, errorElement: <RouteError /> },
      { id: "ModelsRoute", path: "models", element: <ModelsPage />, errorElement: <RouteError /> },
      { id: "SettingsRoute", path: "settings", element: <SettingsPage />, errorElement: <RouteError /> },
    ],
  },
];
