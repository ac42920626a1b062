// The "path.*" operations as pages call them: JSON arguments in, JSON or a
// rejection out.
#include "shell/operations/path_operations.h"

#include <gtest/gtest.h>

#include "answer_now.h"

#include <cstdlib>

namespace {

using nlohmann::json;

struct PathCase {
  const char* operation;
  json args;
  json answer;  // null when the call is rejected
  const char* rejection = "";
};

std::string run(const shell::OperationTable& table, const PathCase& call, json& answer) {
  const shell::LaterOperation* operation = table.find(call.operation);
  if (!operation) return "missing";
  auto result = answer_now(*operation, call.args, shell::Caller{"main", "main", "app://localhost/"});
  if (!result) return result.error().message;
  answer = *result;
  return "";
}

shell::OperationTable path_operations() {
  shell::AppConfig config;
  config.identifier = "com.example.paths";
  shell::OperationTable table;
  shell::add_path_operations(table, config);
  return table;
}

TEST(PathOperations, TextOperations) {
  const PathCase cases[] = {
      {"path.join", {{"paths", {"/a", "b/", "../c", "d.txt"}}}, "/a/c/d.txt"},
      {"path.join", {{"paths", {"a", "", "b"}}}, "a/b"},
      {"path.join", {{"paths", json::array()}}, "."},
      {"path.join", {{"paths", {"a", "../.."}}}, ".."},
      {"path.join", {{"paths", {"/", "..", "etc"}}}, "/etc"},
      {"path.join",
       {{"paths", "a/b"}},
       nullptr,
       "invalid args `paths` for command `path.join`: expected an array of strings"},
      {"path.join",
       {{"paths", {"a", 1}}},
       nullptr,
       "invalid args `paths` for command `path.join`: expected an array of strings"},
      {"path.normalize", {{"path", "/a//b/./c/../d/"}}, "/a/b/d/"},
      {"path.normalize", {{"path", "../a/../../b"}}, "../../b"},
      {"path.normalize", {{"path", "/../.."}}, "/"},
      {"path.normalize", {{"path", ""}}, "."},
      {"path.normalize", {{"path", "a/.."}}, "."},
      {"path.normalize", json::object(), nullptr,
       "invalid args `path` for command `path.normalize`: missing required key"},
      {"path.dirname", {{"path", "/a/b/c.txt"}}, "/a/b"},
      {"path.dirname", {{"path", "/a/b//"}}, "/a"},
      {"path.dirname", {{"path", "a//b"}}, "a"},
      {"path.dirname", {{"path", "/a"}}, "/"},
      {"path.dirname", {{"path", "/"}}, "/"},
      {"path.dirname", {{"path", "file"}}, "."},
      {"path.basename", {{"path", "/a/b/c.tar.gz"}}, "c.tar.gz"},
      {"path.basename", {{"path", "/a/b/"}}, "b"},
      {"path.basename", {{"path", "/a/page.html"}, {"ext", ".html"}}, "page"},
      {"path.basename", {{"path", "/a/.html"}, {"ext", ".html"}}, ".html"},
      {"path.basename", {{"path", "/"}}, ""},
      {"path.basename", {{"path", 7}}, nullptr, "invalid args `path` for command `path.basename`: expected a string"},
      {"path.extname", {{"path", "/a/c.tar.gz"}}, ".gz"},
      {"path.extname", {{"path", "/a.d/file"}}, ""},
      {"path.extname", {{"path", "/a/.profile"}}, ""},
      {"path.extname", {{"path", "name."}}, "."},
      {"path.extname", {{"path", ".."}}, ""},
      {"path.is_absolute", {{"path", "/a"}}, true},
      {"path.is_absolute", {{"path", "a/b"}}, false},
      {"path.is_absolute", {{"path", ""}}, false},
  };
  const auto table = path_operations();
  for (const auto& call : cases) {
    json answer;
    EXPECT_EQ(run(table, call, answer), call.rejection) << call.operation << " " << call.args;
    if (!*call.rejection) {
      EXPECT_EQ(answer, call.answer) << call.operation << " " << call.args;
    }
  }
}

TEST(PathOperations, StandardDirectoriesAndPathsUnderThem) {
  // Read by GLib on first use, which is here.
  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/home/player/data", 1);
  setenv("XDG_CONFIG_HOME", "/nonexistent/config", 1);  // no user-dirs.dirs: no music directory
  const PathCase cases[] = {
      {"path.resolve_directory", {{"directory", "home"}}, "/home/player"},
      {"path.resolve_directory", {{"directory", "data"}}, "/home/player/data"},
      {"path.resolve_directory", {{"directory", "app_data"}}, "/home/player/data/com.example.paths"},
      {"path.resolve_directory",
       {{"directory", "app_config"}, {"path", "a/./b/../settings.json"}},
       "/nonexistent/config/com.example.paths/a/settings.json"},
      {"path.resolve_directory", {{"directory", "music"}}, nullptr, "the music directory is not set on this system"},
      {"path.resolve_directory",
       {{"directory", "app_data"}, {"path", "../../.ssh/id_rsa"}},
       nullptr,
       "invalid args `path` for command `path.resolve_directory`: expected a relative path inside the directory"},
      {"path.resolve_directory",
       {{"directory", "home"}, {"path", "/etc/passwd"}},
       nullptr,
       "invalid args `path` for command `path.resolve_directory`: expected a relative path inside the directory"},
      {"path.resolve_directory",
       {{"directory", "app_home"}},
       nullptr,
       "invalid args `directory` for command `path.resolve_directory`: unknown directory \"app_home\""},
      {"path.resolve_directory",
       {{"directory", "root"}},
       nullptr,
       "invalid args `directory` for command `path.resolve_directory`: unknown directory \"root\""},
  };
  const auto table = path_operations();
  for (const auto& call : cases) {
    json answer;
    EXPECT_EQ(run(table, call, answer), call.rejection) << call.args;
    if (!*call.rejection) {
      EXPECT_EQ(answer, call.answer) << call.args;
    }
  }
}

}  // namespace
