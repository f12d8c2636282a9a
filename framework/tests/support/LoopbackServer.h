// An HTTP/1.0 server on the loopback interface for the tests' requests: it answers each
// path with the document its source gives (404 when there is none) and keeps the requests it
// got ("GET /name", "POST /name" with the body).
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// One background thread accepts connections and answers them one at a time, so a slow client holds
// up the next. The constructor is already listening when it starts that thread, so Host and Url
// can be used as soon as the object exists. The document source is called on the server thread,
// and what it captures must allow that. The request list is shared between that thread and the
// test, and lock_ guards it. Destruction closes the listener to end the accept loop, then joins
// the thread.
class LoopbackServer {
public:
    // Gives the document for a request's path ("/name"); false when there is none.
    using Documents = std::function<bool(const std::string& path, std::string* content)>;

    // The files of one folder by their names.
    static Documents FilesOf(std::string folder) {
        // The folder is captured by value because the function outlives this call.
        return [folder](const std::string& path, std::string* content) {
            // "/" alone has size 1 and is refused, as are backslashes, colons and "..". The
            // leading slash is dropped, so "/a.kvd" reads a.kvd in the folder.
            return path.size() > 1 && path.find_first_of("\\:") == std::string::npos &&
                   path.find("..") == std::string::npos && ReadFile(folder + "\\" + path.substr(1), content);
        };
    }
    // The same text for every path.
    static Documents Always(std::string body) {
        return [body](const std::string&, std::string* content) {
            *content = body;
            return true;
        };
    }

    explicit LoopbackServer(Documents documents) : documents_(std::move(documents)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Zeroing leaves the port at 0, which makes bind choose a free one. getsockname below
        // reads back which it was.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        int length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // Closing comes before the join: it makes the waiting accept fail, and without it the join
        // would not return. Winsock is shut down only after the thread is done with its sockets.
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }
    // "127.0.0.1:port", the origin a project from this server records.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& name) const { return "http://" + Host() + "/" + name; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            Answer(client);
            closesocket(client);
        }
    }
    void Answer(SOCKET client) {
        std::string request;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        // A header can arrive in several pieces, so the whole text is searched again after each
        // one. A client that closes before the blank line gets no answer and leaves no record.
        while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos) {
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, size_t(got));
        }
        size_t lengthAt = request.find("Content-Length: ");
        // When the field is missing, lengthAt is npos, the largest value, so the test fails and
        // the length is 0. A match inside the body does not count either. 16 is the length of
        // "Content-Length: ".
        size_t bodyLength = lengthAt < headerEnd ? std::stoul(request.substr(lengthAt + 16)) : 0;
        // Part of the body may have come with the header. With headerEnd 40 and a body of 5,
        // reading goes on until 49 bytes are there. If the client stops early, what came is still
        // recorded and answered.
        while (request.size() < headerEnd + 4 + bodyLength) {
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        // For "GET /a HTTP/1.0" the spaces are at 3 and 6, so the path is the 2 characters from 4,
        // "/a".
        size_t methodEnd = request.find(' '), pathEnd = request.find(' ', methodEnd + 1);
        std::string method = request.substr(0, methodEnd);
        std::string path = request.substr(methodEnd + 1, pathEnd - methodEnd - 1);
        std::string body = request.substr(headerEnd + 4);
        {
            // Recorded before the answer is sent, so a client that has its reply can count on
            // finding its request in Requests(). The lock is released before the document source
            // runs.
            std::lock_guard<std::mutex> hold(lock_);
            requests_.push_back(method + " " + path + (body.empty() ? "" : " " + body));
        }
        std::string content;
        bool found = documents_(path, &content);
        std::string answer = found ? "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                   : "HTTP/1.0 404 Not Found\r\n";
        if (!found) content = "no such document";
        answer += "Content-Length: " + std::to_string(content.size()) + "\r\nConnection: close\r\n\r\n" + content;
        send(client, answer.data(), int(answer.size()), 0);
        // Ends the sending side, then reads until the client closes. Closing with unread input
        // could reset the connection and lose the reply.
        shutdown(client, SD_SEND);
        while (recv(client, buffer, sizeof buffer, 0) > 0) {}
    }
    static bool ReadFile(const std::string& path, std::string* out) {
        // Binary mode keeps line ends and 0x1A bytes as they are in the file.
        std::ifstream file(path, std::ios::binary);
        if (!file) return false;
        std::stringstream text;
        text << file.rdbuf();
        *out = text.str();
        return true;
    }

    Documents documents_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
