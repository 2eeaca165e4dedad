#pragma once
// A small HTTP(S) server on 127.0.0.1 in a thread of its own, for tests of the update
// client: scripted replies per path, every request recorded. Its certificates come from a
// throwaway authority made at test start, which only the client's test hook trusts.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelmarin::test {

// A certificate authority and one server certificate it issued.
struct TestPki {
  QByteArray ca_pem;
  QByteArray cert_pem;  // the server's, for `names` (IP addresses or host names)
  QByteArray key_pem;
  QSslCertificate ca() const;
};
TestPki make_test_pki(const QStringList& names = {QStringLiteral("127.0.0.1")});

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
  QByteArray method;
  QByteArray path;
  Headers headers;  // in the order sent, names as sent
  QByteArray body;
  // The value of the header named `name` (any case), or none.
  std::optional<QByteArray> header(const QByteArray& name) const;
};

struct HttpReply {
  int status = 200;
  QByteArray reason = "OK";
  Headers headers;
  QByteArray body;
  // Content-Length: the body's length unless set here; -1 sends none (the end of the
  // connection ends the body).
  std::optional<qint64> declared_length;
  // Stops sending (and stays connected) after this many body bytes.
  std::optional<qint64> stall_after;
  // Sends the body in chunks of `trickle_bytes`, one every `trickle_ms`.
  qint64 trickle_bytes = 0;
  int trickle_ms = 0;

  static HttpReply ok(QByteArray body) {
    HttpReply r;
    r.body = std::move(body);
    return r;
  }
  static HttpReply error(int status, QByteArray reason) {
    HttpReply r;
    r.status = status;
    r.reason = std::move(reason);
    r.body = r.reason;
    return r;
  }
  static HttpReply redirect(const QString& to, int status = 302) {
    HttpReply r;
    r.status = status;
    r.reason = "Found";
    r.headers.append({"Location", to.toUtf8()});
    return r;
  }
};

class TestServer {
 public:
  // TLS with the given certificate, or plain HTTP when `pki` is null.
  explicit TestServer(const TestPki* pki);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  quint16 port() const;
  // "https://127.0.0.1:<port><path>" (or http for a plain server).
  QString url(const QString& path = QString()) const;

  // Paths are matched without the query; an unknown path gets 404.
  void route(const QByteArray& path, std::function<HttpReply(const RecordedRequest&)> reply);
  void route(const QByteArray& path, HttpReply reply);

  std::vector<RecordedRequest> requests() const;
  int request_count() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelmarin::test
