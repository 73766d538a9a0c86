#pragma once
// Servers on 127.0.0.1 for tests that make real HTTP requests.
//
//   kb::test::LocalHttpServer server;          // answers every GET with server.status (200 first)
//   server.status = 500;
//   std::string url = server.Url("/page");
//   server.RedirectTo(other.Url());            // answers every GET 302 to there instead
//   server.RedirectTo(server.Url("/b"), "/a"); // only GETs of /a; other paths answer as usual
//   kb::test::LocalHttpServer second("127.0.0.2");   // check second.listening() first
//
//   kb::test::BrokenServer reset(kb::test::BrokenServer::Mode::ResetConnection);
//   kb::test::BrokenServer silent(kb::test::BrokenServer::Mode::NeverAnswer);
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kb::test {

class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::string host = "127.0.0.1") : _host(std::move(host)) {
    _server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      {
        std::lock_guard lock(_mutex);
        _paths.push_back(req.path);
        if (!_redirect.empty() && (_redirectPath.empty() || req.path == _redirectPath)) {
          res.status = 302;
          res.set_header("Location", _redirect);
          return;
        }
      }
      res.status = status.load();
      res.set_content("status " + std::to_string(res.status), "text/plain");
    });
    // One request per connection: a kept-alive connection would hold up the stop for seconds.
    _server.set_keep_alive_max_count(1);
    _port = _server.bind_to_any_port(_host);
    if (_port <= 0) return;  // the address is not one of this machine's
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // A stop before the loop has started would be lost, and the join would wait for ever.
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalHttpServer() {
    if (!_thread.joinable()) return;
    _server.stop();
    _thread.join();
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool listening() const { return _thread.joinable(); }
  int port() const { return _port; }
  std::string Url(const std::string& path = "/") const {
    return "http://" + _host + ":" + std::to_string(_port) + path;
  }
  // From now on a GET (of `onlyPath`, or of any path) is answered 302 with this Location.
  void RedirectTo(std::string location, std::string onlyPath = "") {
    std::lock_guard lock(_mutex);
    _redirect = std::move(location);
    _redirectPath = std::move(onlyPath);
  }
  std::vector<std::string> requestedPaths() const {
    std::lock_guard lock(_mutex);
    return _paths;
  }

  std::atomic<int> status{200};
  std::atomic<int> requests{0};

 private:
  std::string _host;
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
  mutable std::mutex _mutex;
  std::string _redirect, _redirectPath;
  std::vector<std::string> _paths;
};

// A server that breaks the exchange: it resets every connection at once, or takes connections
// and never says a word.
class BrokenServer {
 public:
  enum class Mode { ResetConnection, NeverAnswer };

  explicit BrokenServer(Mode mode) : _mode(mode) {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Never answering needs no thread: the kernel completes the handshake and holds the request.
    if (_mode == Mode::ResetConnection) _thread = std::thread([this] { ResetLoop(); });
  }
  ~BrokenServer() {
    _stopping = true;
    if (_thread.joinable()) _thread.join();
    ::close(_listener);
  }
  BrokenServer(const BrokenServer&) = delete;
  BrokenServer& operator=(const BrokenServer&) = delete;

  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }

 private:
  void ResetLoop() {
    while (!_stopping) {
      pollfd p{_listener, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int connection = ::accept(_listener, nullptr, nullptr);
      if (connection < 0) continue;
      // Closing with a zero linger time sends a reset instead of an orderly end.
      linger hard{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      ::close(connection);
    }
  }

  Mode _mode;
  int _listener = -1;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  std::thread _thread;
};

}  // namespace kb::test
