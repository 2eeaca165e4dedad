/*
 * Serves scripted HTTP or HTTPS replies to tests from a thread of its own, and makes the
 * certificates for it with OpenSSL. The constructor starts the thread and waits until run() has
 * opened a port; from then on the thread's event loop takes connections, and serve() gathers a
 * request, records it, finds its handler and passes the reply to respond(). Routes and recorded
 * requests are shared with the test's thread under one mutex. Handlers run on the server's thread,
 * so anything they capture must bear use from there.
 */
#include "https_test_server.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <future>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kelmarin::test {
namespace {

// With these deleters the OpenSSL objects are also released when check() throws half-way through.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The context tells OpenSSL which certificates "hash" and "keyid:always" are worked out from. So
// the public key must be set before this call, and the issuer must already carry its own key
// identifier. X509_add_ext stores a copy, which is why `ext` is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const QByteArray& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null `issuer` gives a self-signed authority, and `signer` must then be the same key as `key`.
// Otherwise `signer` is the issuer's private key.
Cert make_cert(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const QByteArray& cn, const QStringList& names,
               long serial) {
  Cert cert(X509_new());
  check(cert != nullptr, "new");
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago to seven days ahead, so a clock that is a few minutes behind still
  // accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1,
                             0);
  X509* signer_cert = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer_cert));
  add_ext(cert.get(), signer_cert, NID_subject_key_identifier, "hash");
  if (!issuer) {
    add_ext(cert.get(), signer_cert, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), signer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_ext(cert.get(), signer_cert, NID_authority_key_identifier, "keyid:always");
    add_ext(cert.get(), signer_cert, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), signer_cert, NID_key_usage, "critical,digitalSignature,keyAgreement");
    add_ext(cert.get(), signer_cert, NID_ext_key_usage, "serverAuth");
    QStringList alt;
    for (const QString& n : names)
      alt << (QHostAddress(n).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + n;
    add_ext(cert.get(), signer_cert, NID_subject_alt_name, alt.join(QLatin1Char(',')).toLatin1());
  }
  // Signed last, because the signature covers every field and extension set above.
  check(X509_sign(cert.get(), signer, EVP_sha256()) > 0, "sign");
  return cert;
}

// `data` points into the BIO's own memory, so the bytes are copied before the BIO is freed.
QByteArray pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  QByteArray out(data, static_cast<qsizetype>(n));
  BIO_free(bio);
  return out;
}

// No cipher and no passphrase: the key is written unencrypted, and run() can load it without
// asking for one.
QByteArray pem_of(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  QByteArray out(data, static_cast<qsizetype>(n));
  BIO_free(bio);
  return out;
}

// Atomic, so certificates made in parallel threads still get different serials; the first is 1001.
long next_serial() {
  static std::atomic<long> serial{1000};
  return ++serial;
}

}  // namespace

QSslCertificate TestPki::ca() const { return QSslCertificate(ca_pem, QSsl::Pem); }

// The authority's private key is dropped on return, so nothing more can be issued under it. Each
// call makes a new authority, and certificates from one call do not verify against the ca() of
// another.
TestPki make_test_pki(const QStringList& names) {
  Key ca_key(EVP_EC_gen("P-256"));
  Key leaf_key(EVP_EC_gen("P-256"));
  check(ca_key && leaf_key, "key");
  Cert ca = make_cert(ca_key.get(), ca_key.get(), nullptr, "Kelmarin Test Authority", {}, next_serial());
  Cert leaf = make_cert(leaf_key.get(), ca_key.get(), ca.get(), "Kelmarin Test Server", names, next_serial());
  return {pem_of(ca.get()), pem_of(leaf.get()), pem_of(leaf_key.get())};
}

// If a header was sent more than once, the first one wins.
std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

class TestServer::Impl : public QThread {
 public:
  // Copies the certificates, so the caller's TestPki need not outlive the server.
  explicit Impl(const TestPki* pki) : pki_(pki ? std::optional<TestPki>(*pki) : std::nullopt) {}

  // The server is created here and not in the constructor, because Qt sockets must be used in the
  // thread they belong to.
  void run() override {
    std::unique_ptr<QTcpServer> server;
    if (pki_) {
      auto ssl = std::make_unique<QSslServer>();
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      config.setLocalCertificate(QSslCertificate(pki_->cert_pem, QSsl::Pem));
      // Read as an elliptic-curve key, which is what make_test_pki() produces; a key of another
      // kind would not load.
      config.setPrivateKey(QSslKey(pki_->key_pem, QSsl::Ec, QSsl::Pem));
      config.setPeerVerifyMode(QSslSocket::VerifyNone);
      ssl->setSslConfiguration(config);
      server = std::move(ssl);
    } else {
      server = std::make_unique<QTcpServer>();
    }
    auto take = [this, s = server.get()] {
      while (s->hasPendingConnections()) serve(s->nextPendingConnection());
    };
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), take);
    // Port 0 lets the system choose a free port, so several servers can run side by side. `port_`
    // is written before the promise is set, which is what lets other threads read it without the
    // lock.
    const bool listening = server->listen(QHostAddress::LocalHost, 0);
    port_ = listening ? server->serverPort() : 0;
    ready_.set_value(listening);
    exec();
    // Destroyed in its own thread after quit() has ended exec(); the connections still open are
    // its children and go with it.
    server.reset();
  }

  // A request may arrive in several pieces, so each connection keeps a buffer that outlives the
  // single read.
  void serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      RecordedRequest req;
      // Trimming removes the "\r" left by the split. "GET /a?x=1 HTTP/1.1" gives the method "GET"
      // and the path "/a?x=1"; missing parts come out empty.
      const QList<QByteArray> lines = buffer->left(end).split('\n');
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      req.method = first.value(0);
      req.path = first.value(1);
      qint64 length = 0;
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        req.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
      }
      if (auto l = req.header("Content-Length")) length = l->toLongLong();
      // Waits for the whole body, where 4 is the length of the blank line's "\r\n\r\n". With the
      // head ending at 100 and a length of 10, 114 bytes are needed. Until then each read parses
      // the head again.
      if (buffer->size() < end + 4 + length) return;
      req.body = buffer->mid(end + 4, length);
      buffer->clear();
      // The handler is copied out and called after the lock is released, so it may itself call
      // route() or requests() without a deadlock.
      std::function<HttpReply(const RecordedRequest&)> handler;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(req);
        // Only the lookup drops the query; the recorded path keeps it.
        const QByteArray path = req.path.left(req.path.indexOf('?') < 0 ? req.path.size() : req.path.indexOf('?'));
        if (auto it = routes_.find(path); it != routes_.end()) handler = it->second;
      }
      respond(socket, handler ? handler(req) : HttpReply::error(404, "Not Found"));
    });
  }

  void respond(QTcpSocket* socket, HttpReply reply) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
    // May differ from the real size: 20 declared for a 10-byte body makes the connection end 10
    // bytes early.
    const qint64 declared = reply.declared_length.value_or(reply.body.size());
    if (declared >= 0) head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    auto body = std::make_shared<QByteArray>(std::move(reply.body));
    // With a body of 1000 bytes and `stall_after` 400, 400 bytes go out and the connection stays
    // open. A `stall_after` of 1000 or more changes nothing.
    const qint64 limit = std::min<qint64>(body->size(), reply.stall_after.value_or(body->size()));
    const bool close_after = !reply.stall_after || *reply.stall_after >= body->size();
    // Shared, because `feed` is copied into the signal handlers and all copies must advance the
    // same count.
    auto sent = std::make_shared<qint64>(0);
    // Fed in chunks as the socket drains, so a large body is never copied whole into it.
    auto feed = [socket, body, sent, limit, close_after](qint64 chunk) {
      while (*sent < limit && socket->bytesToWrite() < 256 * 1024) {
        // The last chunk is cut to what is left: a limit of 10 with chunks of 4 sends 4, 4 and 2.
        const qint64 n = std::min(chunk, limit - *sent);
        socket->write(body->constData() + *sent, n);
        *sent += n;
        if (chunk < (qint64(1) << 40)) break;  // a trickle sends one chunk a tick
      }
      // Closes only once the socket's buffer is empty. If the head is still waiting there, a later
      // bytesWritten signal brings control back to this test, also for an empty body.
      if (*sent >= limit && close_after && socket->bytesToWrite() == 0) socket->disconnectFromHost();
    };
    if (reply.trickle_bytes > 0) {
      // A child of the socket, so the ticks end when the socket is deleted. The first chunk leaves
      // after one interval, not at once.
      auto* timer = new QTimer(socket);
      QObject::connect(timer, &QTimer::timeout, socket, [feed, chunk = reply.trickle_bytes] { feed(chunk); });
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, sent, limit, close_after] {
        if (*sent >= limit && close_after && socket->bytesToWrite() == 0) socket->disconnectFromHost();
      });
      timer->start(reply.trickle_ms);
    } else {
      const qint64 whole = qint64(1) << 40;
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [feed, whole] { feed(whole); });
      feed(whole);
    }
  }

  std::optional<TestPki> pki_;
  std::promise<bool> ready_;
  quint16 port_ = 0;
  mutable std::mutex mutex_;
  std::map<QByteArray, std::function<HttpReply(const RecordedRequest&)>> routes_;
  std::vector<RecordedRequest> requests_;
};

// Blocks until the thread has tried to listen, so port() and url() are valid as soon as the
// constructor returns.
TestServer::TestServer(const TestPki* pki) : impl_(std::make_unique<Impl>(pki)) {
  std::future<bool> ready = impl_->ready_.get_future();
  impl_->start();
  if (!ready.get()) throw std::runtime_error("test server: cannot listen on 127.0.0.1");
}

// The thread uses the members of `impl_`, so it must have ended before they are destroyed.
TestServer::~TestServer() {
  impl_->quit();
  impl_->wait();
}

quint16 TestServer::port() const { return impl_->port_; }

QString TestServer::url(const QString& path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3").arg(impl_->pki_ ? "https" : "http").arg(impl_->port_).arg(path);
}

// May be called while the server runs; a second call for the same path replaces the first. A
// `path` with a query would never match.
void TestServer::route(const QByteArray& path, std::function<HttpReply(const RecordedRequest&)> reply) {
  std::lock_guard lock(impl_->mutex_);
  impl_->routes_[path] = std::move(reply);
}

void TestServer::route(const QByteArray& path, HttpReply reply) {
  route(path, [reply](const RecordedRequest&) { return reply; });
}

// Returns a copy, which stays valid while the server records more. A request is recorded before
// its reply is sent, so a client that has its reply finds the request here.
std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->requests_;
}

int TestServer::request_count() const {
  std::lock_guard lock(impl_->mutex_);
  return static_cast<int>(impl_->requests_.size());
}

}  // namespace kelmarin::test
